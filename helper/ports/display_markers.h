#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "ports/geometry.h"

namespace vornik {

struct MarkerColour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const MarkerColour&, const MarkerColour&) = default;
};

// A small picture on one display that tells it apart from the others in a capture of it:
// equal blocks side by side, left to right, filling the area.
struct DisplayMarker {
    Rect area;  // global display coordinates
    std::array<MarkerColour, 3> blocks;
    friend bool operator==(const DisplayMarker&, const DisplayMarker&) = default;
};

// Markers shown above every other window, so that a capture of the display shows them, and
// never in the way of the person's pointer or keyboard. A platform that cannot place a window
// on a display of its choice shows nothing, so that no marker can stand on the wrong display.
class DisplayMarkers {
  public:
    virtual ~DisplayMarkers() = default;
    // Whether markers can be shown at all; when not, the shared display cannot be found by
    // them and nobody needs to wait for them.
    virtual bool canShow() const = 0;
    // Replaces the markers shown before.
    virtual void show(const std::vector<DisplayMarker>& markers) = 0;
    virtual void hide() = 0;
};

}  // namespace vornik
