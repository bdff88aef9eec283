#pragma once

#include <functional>
#include <memory>

#include "ports/scheduler.h"

class QObject;

namespace vornik {

// Whole milliseconds for a timer, rounded up so it never fires sooner or more often than asked
// (1/30 s is 34 ms, not 33). Negative and NaN become 0; huge values stop at the int limit.
int timerMilliseconds(double seconds);

// Jobs on the Qt event loop of the thread that creates it. Nothing posted, delayed or repeated
// runs once the scheduler is destroyed, even if a repeat's Timer outlives it.
class QtScheduler final : public Scheduler {
  public:
    QtScheduler();
    ~QtScheduler() override;
    QtScheduler(const QtScheduler&) = delete;
    QtScheduler& operator=(const QtScheduler&) = delete;

    void post(std::function<void()> job) override;
    void postAfter(double seconds, std::function<void()> job) override;
    std::unique_ptr<Timer> repeat(double seconds, std::function<void()> tick) override;

  private:
    // Receiver of every job: destroying it drops the queued calls and timer connections.
    std::unique_ptr<QObject> context_;
};

}  // namespace vornik
