/*
 * Finds the display that the technician's picture shows. chooseDisplay goes by a marker number
 * within the list first, then by size through matches, and lets chosen build the result for a
 * single winner. If several displays remain, it returns them with an empty rectangle, and a later
 * call with a marker can settle the choice.
 */
#include "core/input/display_selection.h"

#include <vector>

#include "core/input/json_fields.h"

namespace vornik {

namespace {

bool matches(const DisplayInfo& display, std::int64_t width, std::int64_t height) {
    // A width of zero or less matches no display, not even one with empty bounds.
    if (width <= 0) return false;
    const bool pixelMatch =
        display.pixels && display.pixels->width == width && display.pixels->height == height;
    const Rect b = standardized(display.bounds);
    const bool pointMatch =
        truncateToInt64(b.width) == width && truncateToInt64(b.height) == height;
    // Either scale will do: a display of 2880×1800 pixels and 1440×900 points matches a picture of
    // either size.
    return pixelMatch || pointMatch;
}

// `n` counts the displays listed, not those that matched, so the note also names a display that
// was the only one of its size.
DisplayChoice chosen(const DisplayInfo& display, std::size_t n) {
    if (n == 1) return {display.bounds, "", {}};
    const Rect b = standardized(display.bounds);
    return {display.bounds,
            "display " + std::to_string(truncateToInt64(b.width)) + "\u00D7" +
                std::to_string(truncateToInt64(b.height)),
            {}};
}

}  // namespace

DisplayChoice chooseDisplay(Displays& displays, std::int64_t width, std::int64_t height,
                            std::optional<std::int64_t> marker) {
    std::vector<DisplayInfo> list = displays.activeDisplays();
    if (list.size() > Displays::maxDisplays) list.resize(Displays::maxDisplays);
    const std::size_t n = list.size();
    if (n == 0) return {displays.mainDisplayBounds(), "", {}};
    // A marker outside the list is ignored and the size decides instead.
    if (marker && *marker >= 0 && static_cast<std::size_t>(*marker) < n) {
        return chosen(list[static_cast<std::size_t>(*marker)], n);
    }

    std::vector<ShownDisplay> sameSize;
    for (std::size_t i = 0; i < n; ++i) {
        if (matches(list[i], width, height)) sameSize.push_back({i, list[i].bounds});
    }
    if (sameSize.size() == 1) return chosen(list[sameSize.front().number], n);
    // A lone display of another size is still the only candidate, so nothing is left to ask.
    if (n == 1) return {displays.mainDisplayBounds(), "", {}};
    if (sameSize.empty()) {
        for (std::size_t i = 0; i < n; ++i) sameSize.push_back({i, list[i].bounds});
    }
    return {Rect{}, "", std::move(sameSize)};
}

}  // namespace vornik
