/*
 * Reads the cursor position with GetCursorPos at each call and widens it to doubles.
 */
#include "adapters/win/win_pointer_location.h"

#include <windows.h>

namespace vornik {

std::optional<Point> WinPointerLocation::current() {
    POINT p{};
    if (!::GetCursorPos(&p)) return std::nullopt;
    return Point{static_cast<double>(p.x), static_cast<double>(p.y)};
}

}  // namespace vornik
