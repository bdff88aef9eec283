#pragma once

#include <cstdint>
#include <string>

#include "ports/displays.h"

namespace vornik {

struct DisplayChoice {
    Rect bounds;
    std::string note;  // names the display when there is more than one to choose from
};

// The display whose size, in pixels or in points, is that of the technician's picture;
// the main display when none is.
DisplayChoice chooseDisplay(Displays& displays, std::int64_t width, std::int64_t height);

}  // namespace vornik
