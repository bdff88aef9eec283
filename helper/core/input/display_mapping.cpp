/*
 * Converts between fractions of a display and points on it, both ways on the standardized
 * rectangle.
 */
#include "core/input/display_mapping.h"

#include <algorithm>
#include <cmath>

namespace vornik {

namespace {

double clampFraction(double value) {
    // std::clamp would hand a NaN back unchanged.
    if (std::isnan(value)) return 0.0;
    return std::clamp(value, 0.0, 1.0);
}

}  // namespace

Point pointOnDisplay(const Rect& bounds, DisplayFraction at) {
    const Rect b = standardized(bounds);
    // On a display 1920 wide at x 0, fraction 1 lands on 1919 and 0.5 on 959.5.
    return {b.x + clampFraction(at.x) * (b.width - 1), b.y + clampFraction(at.y) * (b.height - 1)};
}

std::optional<DisplayFraction> fractionOfDisplay(const Rect& bounds, Point at) {
    const Rect b = standardized(bounds);
    // Written as a negation so that a NaN size is refused too.
    if (!(b.width > 0) || !(b.height > 0)) return std::nullopt;
    return DisplayFraction{(at.x - b.x) / b.width, (at.y - b.y) / b.height};
}

}  // namespace vornik
