/*
 * Works out where a display's marker goes and which colours spell its number.
 */
#include "core/input/display_marker.h"

namespace vornik {

namespace {

constexpr MarkerColour key{255, 0, 255};
constexpr std::array<MarkerColour, 4> quarters{
    {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}}};

}  // namespace

DisplayMarker markerFor(std::size_t number, const Rect& display) {
    const Rect d = standardized(display);
    const double blockWidth = d.width / 16;
    const double blockHeight = d.height / 9;
    // Steps back one and a half blocks from the centre: 1600×900 at the origin has blocks of
    // 100×100 and an area starting at 650, 400.
    const Rect area{d.x + d.width / 2 - 1.5 * blockWidth, d.y + d.height / 2 - blockHeight / 2,
                    3 * blockWidth, blockHeight};
    // Number 6 gives quarters 2 and 1, so blue then green. From 16 on the colours repeat: 16 looks
    // like 0.
    return {area, {key, quarters[number % 4], quarters[(number / 4) % 4]}};
}

}  // namespace vornik
