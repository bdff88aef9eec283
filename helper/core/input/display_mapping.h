#pragma once

#include <optional>

#include "ports/geometry.h"

namespace vornik {

// A position as fractions across a display: 0 the left or top edge, 1 the right or bottom.
struct DisplayFraction {
    double x = 0;
    double y = 0;
    friend bool operator==(const DisplayFraction&, const DisplayFraction&) = default;
};

// The two directions are not inverses, on purpose. Input is clamped into 0…1 and spread over
// one point less than the size, so that 1 lands on the last point column or row and a click
// never falls off the display. Pointer reports are spread over the whole size and not
// clamped, so that a pointer beyond an edge reads outside 0…1 and can be shown as gone.

// Where an input position lands on the display; a NaN fraction counts as 0.
Point pointOnDisplay(const Rect& bounds, DisplayFraction at);
// Where a point lies across the display; absent when the display has no area.
std::optional<DisplayFraction> fractionOfDisplay(const Rect& bounds, Point at);

}  // namespace vornik
