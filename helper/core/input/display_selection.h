#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ports/displays.h"

namespace vornik {

struct ShownDisplay {
    std::size_t number = 0;  // its place in the platform's list
    Rect bounds;
    friend bool operator==(const ShownDisplay&, const ShownDisplay&) = default;
};

struct DisplayChoice {
    Rect bounds;       // empty while undecided
    std::string note;  // names the display when there is more than one to choose from
    // The displays the picture may show when its size alone cannot tell: several of that size,
    // or, with none of it, every display (the picture may be scaled). The choice waits for
    // the marker seen in the picture.
    std::vector<ShownDisplay> undecided;
};

// The display whose marker the technician's picture showed, by its number in the platform's
// list; else the one display whose size, in pixels or in points, is that of the picture. With
// one display or none that is the main display; with several, an undecided choice.
DisplayChoice chooseDisplay(Displays& displays, std::int64_t width, std::int64_t height,
                            std::optional<std::int64_t> marker = std::nullopt);

}  // namespace vornik
