#pragma once

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "ports/scheduler.h"

namespace vornik {

// A virtual clock: nothing runs until the test calls runPending() or advance().
class FakeScheduler final : public Scheduler {
  public:
    void post(std::function<void()> job) override { posted_.push_back(std::move(job)); }

    void postAfter(double seconds, std::function<void()> job) override {
        timers_.push_back({now + seconds, 0, std::move(job), std::make_shared<bool>(true)});
    }

    std::unique_ptr<Timer> repeat(double seconds, std::function<void()> tick) override {
        auto alive = std::make_shared<bool>(true);
        timers_.push_back({now + seconds, seconds, std::move(tick), alive});
        return std::make_unique<FakeTimer>(alive);
    }

    // Runs the jobs queued so far and those they queue.
    void runPending() {
        while (!posted_.empty()) {
            std::function<void()> job = std::move(posted_.front());
            posted_.pop_front();
            job();
        }
    }

    // Moves time forward, firing every timer that falls due on the way, in time order, and
    // running the jobs they queue.
    void advance(double seconds) { advance(seconds, true); }
    // The same, but the jobs the timers queue stay queued until runPending().
    void fireTimers(double seconds) { advance(seconds, false); }

    // Repeating timers that still run.
    std::size_t runningTimers() const {
        return static_cast<std::size_t>(
            std::count_if(timers_.begin(), timers_.end(),
                          [](const Entry& e) { return e.interval > 0 && *e.alive; }));
    }

    double now = 0;

  private:
    void advance(double seconds, bool runJobs) {
        const double until = now + seconds;
        if (runJobs) runPending();
        for (;;) {
            auto due = std::min_element(timers_.begin(), timers_.end(),
                                        [](const Entry& a, const Entry& b) { return a.at < b.at; });
            if (due == timers_.end() || due->at > until + 1e-12) break;
            now = due->at;
            Entry entry = *due;
            if (entry.interval > 0 && *entry.alive) {
                due->at += entry.interval;
            } else {
                timers_.erase(due);
            }
            if (*entry.alive) entry.job();
            if (runJobs) runPending();
            std::erase_if(timers_, [](const Entry& e) { return !*e.alive; });
        }
        now = until;
    }

    struct Entry {
        double at;
        double interval;  // 0 for a one-shot job
        std::function<void()> job;
        std::shared_ptr<bool> alive;
    };

    class FakeTimer final : public Timer {
      public:
        explicit FakeTimer(std::shared_ptr<bool> alive) : alive_(std::move(alive)) {}
        ~FakeTimer() override { *alive_ = false; }
        void invalidate() override { *alive_ = false; }

      private:
        std::shared_ptr<bool> alive_;
    };

    std::deque<std::function<void()>> posted_;
    std::vector<Entry> timers_;
};

}  // namespace vornik
