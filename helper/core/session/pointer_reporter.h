#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "ports/geometry.h"
#include "ports/pointer_location.h"
#include "ports/scheduler.h"

namespace vornik {

// Where the local pointer is, as fractions of the bound display.
struct PointerReport {
    double x = 0;
    double y = 0;
    bool visible = false;  // on the bound display, its edges included
};

// While running, samples the local pointer 30 times a second and reports it when it has moved
// noticeably or crossed the bound display's edge since the last report.
class PointerReporter {
  public:
    PointerReporter(Scheduler& scheduler, PointerLocation& pointer,
                    std::function<Rect()> boundDisplay,
                    std::function<void(const PointerReport&)> report);

    // Starts over: the first sample is reported whatever it is.
    void start();
    void stop();
    bool running() const { return timer_ != nullptr; }
    // The last report sent since the start.
    const std::optional<PointerReport>& last() const { return last_; }

  private:
    void sample();

    Scheduler& scheduler_;
    PointerLocation& pointer_;
    std::function<Rect()> boundDisplay_;
    std::function<void(const PointerReport&)> report_;
    std::unique_ptr<Timer> timer_;
    std::optional<PointerReport> last_;
};

}  // namespace vornik
