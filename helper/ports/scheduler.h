#pragma once

#include <functional>
#include <memory>

namespace vornik {

// A repeating timer; it stops when invalidated or destroyed.
class Timer {
  public:
    virtual ~Timer() = default;
    virtual void invalidate() = 0;
};

// Runs jobs on the main thread. Jobs never run inside the call that schedules them.
class Scheduler {
  public:
    virtual ~Scheduler() = default;
    // Runs the job in a later turn of the main loop.
    virtual void post(std::function<void()> job) = 0;
    // Runs the job once, no sooner than `seconds` from now.
    virtual void postAfter(double seconds, std::function<void()> job) = 0;
    // Calls `tick` every `seconds`, the first time `seconds` from now.
    virtual std::unique_ptr<Timer> repeat(double seconds, std::function<void()> tick) = 0;
};

}  // namespace vornik
