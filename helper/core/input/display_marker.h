#pragma once

#include <cstddef>

#include "ports/display_markers.h"
#include "ports/geometry.h"

namespace vornik {

// The marker of the display numbered `number` in the platform's list (0 to 15), centred on
// it: a magenta block, then the number's low and high quarter as one of four colours. Each
// block is a sixteenth of the display's width and a ninth of its height, so a scaled capture
// shows it at the same fractions.
DisplayMarker markerFor(std::size_t number, const Rect& display);

}  // namespace vornik
