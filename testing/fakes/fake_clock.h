#pragma once

#include "ports/clock.h"

namespace vornik {

// Time stands still until a test moves it.
class FakeClock final : public Clock {
  public:
    double uptime() override { return now; }
    double doubleClickInterval() override { return interval; }

    void advance(double seconds) { now += seconds; }

    double now = 1000.0;
    double interval = 0.5;
};

}  // namespace vornik
