// The injector's display members: choosing the display the technician sees and mapping
// fractional positions onto it.
#include <algorithm>
#include <cmath>
#include <string>

#include "input/injector.h"
#include "input/json_fields.h"

namespace vornik {

namespace {

// The size may be given in pixels or in points, the latter cut to whole numbers. A display of 2880
// by 1800 pixels with bounds of 1440 by 900 matches either pair.
bool matches(const DisplayInfo& display, std::int64_t width, std::int64_t height) {
    if (width <= 0) return false;
    const bool pixelMatch =
        display.pixels && display.pixels->width == width && display.pixels->height == height;
    const Rect b = standardized(display.bounds);
    const bool pointMatch =
        truncateToInt64(b.width) == width && truncateToInt64(b.height) == height;
    return pixelMatch || pointMatch;
}

// A fraction across the display: absent or non-numeric reads as 0, then clamped into 0…1.
double fraction(const nlohmann::json& event, std::string_view key) {
    const double value = numberField(event, key).value_or(0.0);
    if (std::isnan(value)) return 0.0;
    return std::clamp(value, 0.0, 1.0);
}

}  // namespace

// Takes the first match in list order and stores its bounds, which point() maps onto from then on.
// Without a match the main display is used.
std::string Injector::selectDisplay(std::int64_t width, std::int64_t height) {
    std::vector<DisplayInfo> list = displays_.activeDisplays();
    if (list.size() > Displays::maxDisplays) list.resize(Displays::maxDisplays);
    const std::size_t n = list.size();

    auto match = std::find_if(list.begin(), list.end(), [&](const DisplayInfo& display) {
        return matches(display, width, height);
    });
    if (match == list.end()) {
        bounds = displays_.mainDisplayBounds();
        // With fewer than two displays there is nothing to tell apart, so the note is empty.
        return n >= 2 ? "main display" : "";
    }
    bounds = match->bounds;
    if (n == 1) return "";
    const Rect b = standardized(bounds);
    return "display " + std::to_string(truncateToInt64(b.width)) + "\u00D7" +
           std::to_string(truncateToInt64(b.height));
}

Point Injector::point(const nlohmann::json& event) const {
    // The far edge is width - 1, so that fraction 1 stays on the display: at x 100 and 1920 wide
    // it gives 2019, and 0.5 gives 1059.5.
    const Rect b = standardized(bounds);
    return {b.x + fraction(event, "x") * (b.width - 1),
            b.y + fraction(event, "y") * (b.height - 1)};
}

}  // namespace vornik
