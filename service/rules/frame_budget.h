#pragma once

#include <chrono>
#include <optional>

namespace vornik::service {

// The frames one socket may send: a steady rate, with bursts of up to two seconds of it, so
// that a page sending its first handful at once is not cut off, but a flood is.
class FrameBudget {
  public:
    using TimePoint = std::chrono::steady_clock::time_point;

    explicit FrameBudget(double perSecond);

    // Whether one more frame at `now` stays under the ceiling; counts it if so.
    bool take(TimePoint now);

  private:
    double perSecond_;
    double tokens_;
    std::optional<TimePoint> refilled_;
};

}  // namespace vornik::service
