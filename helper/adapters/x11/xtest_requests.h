#pragma once

#include <cstdint>
#include <vector>

namespace vornik {

// The XTest and keyboard-mapping requests the event sink needs. Each fake call reports false when the request
// could not be sent; X errors arrive later, through the connection's error handler.
class XTestRequests {
  public:
    virtual ~XTestRequests() = default;
    // Absolute position on the root window of the default screen.
    virtual bool fakeMotion(int x, int y) = 0;
    virtual bool fakeButton(unsigned int button, bool press) = 0;
    virtual bool fakeKey(unsigned int keycode, bool press) = 0;
    virtual void flush() = 0;
    // The keycodes of the keyboard that have no keysym at all.
    virtual std::vector<unsigned int> keycodesWithoutKeysyms() = 0;
    // Maps `keycode` to `keysym` on every shift level, or to none with keysym 0 (NoSymbol).
    // Xlib reports nothing back: a failure arrives as an X error.
    virtual void mapKeycode(unsigned int keycode, std::uint32_t keysym) = 0;
};

}  // namespace vornik
