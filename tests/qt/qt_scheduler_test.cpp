/*
 * Checks how delays in seconds become timer milliseconds, and when QtScheduler runs the jobs and
 * ticks it is given. Jobs are called only from the event loop, so a test schedules something, sees
 * that it has not run yet, and then waits with the loop turning. To show that something does not
 * run, drainFor() keeps the loop busy for long enough and the counts are compared afterwards.
 * Times are checked from below only, because a loaded machine may be late but must never be early.
 */
#include "adapters/qt/qt_scheduler.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include "support/param_name.h"

namespace vornik {
namespace {

constexpr int timeoutMs = 5000;

// Runs the event loop for `seconds`, waiting on a job of its own: long enough for a tick or job
// that should not run to have run.
bool drainFor(double seconds) {
    // A scheduler of its own, so that draining also works after the one under test has been
    // destroyed.
    QtScheduler marker;
    bool done = false;
    marker.postAfter(seconds, [&] { done = true; });
    return QTest::qWaitFor([&] { return done; }, timeoutMs);
}

struct RoundingCase {
    double seconds;
    int milliseconds;
};

class QtTimerMilliseconds : public testing::TestWithParam<RoundingCase> {};

// A part of a millisecond counts as a whole one, so a timer is never early: 1/30 s is 33.3 ms and
// becomes 34.
TEST_P(QtTimerMilliseconds, RoundsUp) {
    EXPECT_EQ(timerMilliseconds(GetParam().seconds), GetParam().milliseconds) << GetParam().seconds;
}

// Whole milliseconds have to stay as they are: 0.035 gives 35, though decimal fractions are
// inexact in binary and a bare ceiling could give one too many. Zero, negative and NaN give 0. A
// value too large for an int, infinity included, gives the largest int.
INSTANTIATE_TEST_SUITE_P(Cases, QtTimerMilliseconds,
                         testing::Values(RoundingCase{1.0 / 30.0, 34}, RoundingCase{1.0 / 60.0, 17},
                                         RoundingCase{0.0001, 1}, RoundingCase{0.001, 1},
                                         RoundingCase{0.035, 35}, RoundingCase{0.3, 300},
                                         RoundingCase{2.007, 2007}, RoundingCase{1.5, 1500},
                                         RoundingCase{0.0, 0}, RoundingCase{-2.0, 0},
                                         RoundingCase{std::numeric_limits<double>::quiet_NaN(), 0},
                                         RoundingCase{1e12, std::numeric_limits<int>::max()},
                                         RoundingCase{std::numeric_limits<double>::infinity(),
                                                      std::numeric_limits<int>::max()}));

TEST(QtScheduler, PostRunsLaterInOrder) {
    QtScheduler scheduler;
    std::vector<int> ran;
    scheduler.post([&] { ran.push_back(1); });
    scheduler.post([&] { ran.push_back(2); });
    scheduler.post([&] { ran.push_back(3); });
    // Nothing may run inside post() itself, so the list is still empty before the loop turns.
    EXPECT_TRUE(ran.empty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran.size() == 3; }, timeoutMs));
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST(QtScheduler, JobsMayScheduleMoreJobs) {
    QtScheduler scheduler;
    bool inner = false;
    bool innerRanInsidePost = false;
    scheduler.post([&] {
        scheduler.post([&] { inner = true; });
        // Copied right after the inner post(), while the outer job is still running: true would
        // mean that the inner job ran at once instead of being queued.
        innerRanInsidePost = inner;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return inner; }, timeoutMs));
    EXPECT_FALSE(innerRanInsidePost);
}

TEST(QtScheduler, PostAfterWaitsAtLeastTheDelay) {
    QtScheduler scheduler;
    QElapsedTimer clock;
    clock.start();
    // Stands for not yet fired; zero could be a real elapsed time.
    qint64 firedAt = -1;
    scheduler.postAfter(0.05, [&] { firedAt = clock.elapsed(); });
    EXPECT_EQ(firedAt, -1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return firedAt >= 0; }, timeoutMs));
    EXPECT_GE(firedAt, 50);
}

TEST(QtScheduler, RepeatTicksFirstAfterTheInterval) {
    QtScheduler scheduler;
    QElapsedTimer clock;
    clock.start();
    std::vector<qint64> ticks;
    const auto timer = scheduler.repeat(0.02, [&] { ticks.push_back(clock.elapsed()); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks.size() >= 3; }, timeoutMs));
    EXPECT_GE(ticks.front(), 20);
    // The third tick can come no sooner than three intervals of 20 ms. The check of the first
    // shows that there is no tick at the start.
    EXPECT_GE(ticks.back(), 60);
}

// The timer is passed by reference to its owning pointer, so that one way can invalidate it and
// the other can destroy it.
struct StopCase {
    const char* name;
    void (*stop)(std::unique_ptr<Timer>& timer);
};

void invalidate(std::unique_ptr<Timer>& timer) {
    timer->invalidate();
}
void destroy(std::unique_ptr<Timer>& timer) {
    timer.reset();
}

class QtSchedulerStop : public testing::TestWithParam<StopCase> {};

TEST_P(QtSchedulerStop, NoTicksAfterStopping) {
    QtScheduler scheduler;
    int ticks = 0;
    auto timer = scheduler.repeat(0.005, [&] { ++ticks; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks >= 2; }, timeoutMs));
    GetParam().stop(timer);
    // Read after the stop, with no turn of the loop in between. The 50 ms that follow would hold
    // ten more ticks of 5 ms.
    const int stoppedAt = ticks;
    ASSERT_TRUE(drainFor(0.05));
    EXPECT_EQ(ticks, stoppedAt);
}

INSTANTIATE_TEST_SUITE_P(Ways, QtSchedulerStop,
                         testing::Values(StopCase{"Invalidate", invalidate},
                                         StopCase{"Destroy", destroy}),
                         paramName<StopCase>);

TEST(QtScheduler, TickMayStopItsOwnTimer) {
    QtScheduler scheduler;
    int invalidatingTicks = 0;
    int destroyingTicks = 0;
    std::unique_ptr<Timer> invalidating;
    std::unique_ptr<Timer> destroying;
    invalidating = scheduler.repeat(0.001, [&] {
        ++invalidatingTicks;
        invalidating->invalidate();
    });
    destroying = scheduler.repeat(0.001, [&] {
        ++destroyingTicks;
        // Destroys the timer from within its own tick, so the timer must not use itself after the
        // callback returns.
        destroying.reset();
    });
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return destroying == nullptr && invalidatingTicks > 0; }, timeoutMs));
    ASSERT_TRUE(drainFor(0.02));
    EXPECT_EQ(invalidatingTicks, 1);
    EXPECT_EQ(destroyingTicks, 1);
}

TEST(QtScheduler, NothingRunsAfterTheSchedulerIsDestroyed) {
    int ran = 0;
    // Declared outside the block so that the timer lives longer than its scheduler. Invalidating
    // it at the end must still work.
    std::unique_ptr<Timer> outlivingTimer;
    {
        QtScheduler scheduler;
        scheduler.post([&] { ++ran; });
        scheduler.postAfter(0.001, [&] { ++ran; });
        outlivingTimer = scheduler.repeat(0.001, [&] { ++ran; });
    }
    ASSERT_TRUE(drainFor(0.02));
    EXPECT_EQ(ran, 0);
    outlivingTimer->invalidate();
}

}  // namespace
}  // namespace vornik
