#pragma once

#include "ports/clock.h"

namespace vornik {

// Uptime from the monotonic clock; the double-click interval from the desktop's settings as
// Qt reads them. Needs a QGuiApplication.
class QtClock final : public Clock {
  public:
    double uptime() override;
    double doubleClickInterval() override;
};

}  // namespace vornik
