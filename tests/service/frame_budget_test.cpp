/*
 * Checks the frame budget on made-up time points, so nothing sleeps: a helper tries many takes at
 * one instant and counts those granted.
 */
#include "rules/frame_budget.h"

#include <chrono>

#include <gtest/gtest.h>

namespace vornik::service {
namespace {

using std::chrono::milliseconds;

int takenAt(FrameBudget& budget, FrameBudget::TimePoint at, int tries) {
    int taken = 0;
    for (int i = 0; i < tries; ++i) taken += budget.take(at) ? 1 : 0;
    return taken;
}

TEST(FrameBudget, AllowsTwoSecondsOfBurstThenTheSteadyRate) {
    const FrameBudget::TimePoint start{};
    FrameBudget budget(10);
    EXPECT_EQ(takenAt(budget, start, 100), 20);
    // At 10 a second, 100 ms earn one frame; the next 500 ms earn five.
    EXPECT_EQ(takenAt(budget, start + milliseconds(100), 100), 1);
    EXPECT_EQ(takenAt(budget, start + milliseconds(600), 100), 5);
    // A quiet spell refills the burst and no more.
    EXPECT_EQ(takenAt(budget, start + milliseconds(60600), 100), 20);
}

TEST(FrameBudget, KeepsUpWithASenderAtItsRate) {
    FrameBudget budget(100);
    FrameBudget::TimePoint at{};
    for (int i = 0; i < 10000; ++i) {
        ASSERT_TRUE(budget.take(at)) << i;
        // 10 ms at 100 a second earn exactly the one frame taken.
        at += milliseconds(10);
    }
}

}  // namespace
}  // namespace vornik::service
