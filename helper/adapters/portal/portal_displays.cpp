/*
 * Presents the session's shared streams as displays and picks the main one from them.
 */
#include "adapters/portal/portal_displays.h"

#include <algorithm>

namespace vornik {

std::vector<DisplayInfo> PortalDisplays::activeDisplays() {
    const PortalStreams& streams = session_.streams();
    std::vector<DisplayInfo> displays;
    for (const PortalStream& stream : streams) {
        // Streams beyond maxDisplays are dropped, in the session's order.
        if (displays.size() == maxDisplays) break;
        displays.push_back({stream.bounds, std::nullopt});
    }
    return displays;
}

Rect PortalDisplays::mainDisplayBounds() {
    const PortalStreams& streams = session_.streams();
    // The stream at (0, 0) counts as the main display, else the first one; without streams the
    // bounds are a default Rect.
    const auto origin = std::ranges::find_if(
        streams, [](const PortalStream& s) { return s.bounds.x == 0 && s.bounds.y == 0; });
    if (origin != streams.end()) return origin->bounds;
    if (!streams.empty()) return streams.front().bounds;
    return {};
}

}  // namespace vornik
