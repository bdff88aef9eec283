#pragma once

#include <cstdint>

#include "adapters/portal/portal_stream.h"

namespace vornik {

// The input requests of a granted remote-desktop session and the streams it was granted
// with. Each call reports false when the request could not be sent; the desktop's own
// errors are not waited for.
class RemoteDesktopCalls {
  public:
    virtual ~RemoteDesktopCalls() = default;
    virtual const PortalStreams& streams() const = 0;
    // `x` and `y` are logical pixels inside the stream `node`.
    virtual bool pointerMotionAbsolute(std::uint32_t node, double x, double y) = 0;
    virtual bool pointerButton(std::int32_t evdevButton, bool press) = 0;
    // Smooth scrolling in pixels, positive right and down; each call ends its scroll.
    virtual bool pointerAxis(double dx, double dy) = 0;
    virtual bool keyboardKeycode(std::int32_t evdevKey, bool press) = 0;
    // An XKB keysym, which the desktop types on whatever key its layout has for it.
    virtual bool keyboardKeysym(std::int32_t keysym, bool press) = 0;
};

}  // namespace vornik
