/*
 * Checks the conversions between points and fractions of a display's rectangle, as tables of
 * inputs and exact results. pointOnDisplay clamps and spans the size less one, so that 1 lands on
 * the last point. fractionOfDisplay divides by the whole size and does not clamp, so the two are
 * not exact inverses.
 */
#include "core/input/display_mapping.h"

#include <limits>
#include <optional>

#include <gtest/gtest.h>

namespace vornik {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(PointOnDisplay, ClampedOntoTheLastPoint) {
    struct Row {
        DisplayFraction at;
        Rect bounds;
        Point expected;
    };
    // 1440x900 at (0,0); 1920x1080 at (-1920,-200); the same given with a negative size
    const Rect main{0, 0, 1440, 900};
    const Rect left{-1920, -200, 1920, 1080};
    // A quarter of the main display is 0.25 * 1439 = 359.75, and 1 on `left` is -1920 + 1919 = -1.
    // NaN counts as 0.
    const Row rows[] = {
        {{0.5, 0.5}, main, {719.5, 449.5}},
        {{1, 1}, main, {1439, 899}},
        {{0, 0}, main, {0, 0}},
        {{-3, 7}, main, {0, 899}},
        {{0.25, 0}, main, {359.75, 0}},
        {{1e308, -1e308}, main, {1439, 0}},
        {{nan, nan}, main, {0, 0}},
        {{0, 0}, left, {-1920, -200}},
        {{1, 1}, left, {-1, 879}},
        {{0, 0}, {0, 880, -1920, -1080}, {-1920, -200}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.at.x << ", " << row.at.y);
        EXPECT_EQ(pointOnDisplay(row.bounds, row.at), row.expected);
    }
}

// Not clamped and over the whole size: the right edge itself reads 1, beyond it more.
TEST(FractionOfDisplay, WholeSizeAndUnclamped) {
    struct Row {
        Point at;
        Rect bounds;
        std::optional<DisplayFraction> expected;
    };
    // 2560x1440 at (1920,0)
    const Rect second{1920, 0, 2560, 1440};
    // (3200,360) is (3200 - 1920) / 2560 = 0.5 across and 360 / 1440 = 0.25 down. A size of zero
    // or NaN leaves nothing to divide by, so the result is empty.
    const Row rows[] = {
        {{1920, 0}, second, DisplayFraction{0, 0}},
        {{3200, 360}, second, DisplayFraction{0.5, 0.25}},
        {{4480, 1440}, second, DisplayFraction{1, 1}},
        {{0, 2880}, second, DisplayFraction{-0.75, 2}},
        {{3200, 360}, {4480, 1440, -2560, -1440}, DisplayFraction{0.5, 0.25}},
        {{3200, 360}, {1920, 0, 0, 1440}, std::nullopt},
        {{3200, 360}, {1920, 0, 2560, 0}, std::nullopt},
        {{3200, 360}, {1920, 0, nan, 1440}, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.at.x << ", " << row.at.y);
        EXPECT_EQ(fractionOfDisplay(row.bounds, row.at), row.expected);
    }
}

}  // namespace
}  // namespace vornik
