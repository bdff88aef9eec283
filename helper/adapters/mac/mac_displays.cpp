/*
 * Asks Quartz for the displays afresh on each call and keeps no state in between. The ids are
 * listed first, then each is looked up for its bounds and its current mode. A display whose mode
 * cannot be read stays in the list, only without a pixel size.
 */
#include "adapters/mac/mac_displays.h"

#include <CoreGraphics/CoreGraphics.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <type_traits>

namespace vornik {
namespace {

struct DisplayModeReleaser {
    void operator()(CGDisplayModeRef mode) const noexcept { CGDisplayModeRelease(mode); }
};
using DisplayModeOwner =
    std::unique_ptr<std::remove_pointer_t<CGDisplayModeRef>, DisplayModeReleaser>;

Rect rectOf(const CGRect& r) {
    return {r.origin.x, r.origin.y, r.size.width, r.size.height};
}

std::optional<PixelSize> pixelsOf(CGDirectDisplayID display) {
    // A Copy function hands over ownership, so the mode is released on return, after both sizes
    // have been read.
    const DisplayModeOwner mode(CGDisplayCopyDisplayMode(display));
    if (!mode) return std::nullopt;
    return PixelSize{static_cast<std::int64_t>(CGDisplayModeGetPixelWidth(mode.get())),
                     static_cast<std::int64_t>(CGDisplayModeGetPixelHeight(mode.get()))};
}

}  // namespace

std::vector<DisplayInfo> MacDisplays::activeDisplays() {
    std::array<CGDirectDisplayID, maxDisplays> ids{};
    std::uint32_t count = 0;
    // After a failure neither the list nor the count can be trusted.
    if (CGGetActiveDisplayList(static_cast<std::uint32_t>(ids.size()), ids.data(), &count) !=
        kCGErrorSuccess) {
        return {};
    }
    // Cuts off the unused, zero-filled tail: with two displays only the first two ids are read.
    // The minimum keeps the span inside the array whatever count comes back.
    const auto listed = std::span(ids).first(std::min<std::size_t>(count, ids.size()));
    std::vector<DisplayInfo> displays;
    displays.reserve(listed.size());
    for (const CGDirectDisplayID id : listed) {
        const Rect bounds = rectOf(CGDisplayBounds(id));
        displays.push_back({bounds, pixelsOf(id)});
    }
    return displays;
}

Rect MacDisplays::mainDisplayBounds() {
    return rectOf(CGDisplayBounds(CGMainDisplayID()));
}

}  // namespace vornik
