#include "core/input/display_selection.h"

#include <algorithm>
#include <vector>

#include "core/input/json_fields.h"

namespace vornik {

namespace {

bool matches(const DisplayInfo& display, std::int64_t width, std::int64_t height) {
    if (width <= 0) return false;
    const bool pixelMatch =
        display.pixels && display.pixels->width == width && display.pixels->height == height;
    const Rect b = standardized(display.bounds);
    const bool pointMatch =
        truncateToInt64(b.width) == width && truncateToInt64(b.height) == height;
    return pixelMatch || pointMatch;
}

}  // namespace

DisplayChoice chooseDisplay(Displays& displays, std::int64_t width, std::int64_t height) {
    std::vector<DisplayInfo> list = displays.activeDisplays();
    if (list.size() > Displays::maxDisplays) list.resize(Displays::maxDisplays);
    const std::size_t n = list.size();

    auto match = std::find_if(list.begin(), list.end(), [&](const DisplayInfo& display) {
        return matches(display, width, height);
    });
    if (match == list.end()) return {displays.mainDisplayBounds(), n >= 2 ? "main display" : ""};
    if (n == 1) return {match->bounds, ""};
    const Rect b = standardized(match->bounds);
    return {match->bounds, "display " + std::to_string(truncateToInt64(b.width)) + "\u00D7" +
                               std::to_string(truncateToInt64(b.height))};
}

}  // namespace vornik
