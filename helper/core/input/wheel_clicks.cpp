/*
 * Turns scroll pixels into whole clicks and carries the remainder into the next call.
 */
#include "core/input/wheel_clicks.h"

#include <algorithm>

namespace vornik {

namespace {

constexpr std::int64_t maxClicksPerEvent = 100;

}  // namespace

std::int64_t WheelClicks::take(std::int32_t pixels) {
    pending_ += pixels;
    const std::int64_t whole = pending_ / pixelsPerWheelClick;
    const std::int64_t clicks = std::clamp(whole, -maxClicksPerEvent, maxClicksPerEvent);
    // 120 pixels give 2 clicks and leave 14; 6000 hold 113, give 100 and leave 0.
    pending_ = clicks == whole ? pending_ - clicks * pixelsPerWheelClick : 0;
    return clicks;
}

}  // namespace vornik
