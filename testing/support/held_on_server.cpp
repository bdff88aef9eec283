/*
 * Takes a snapshot of the keys and pointer buttons that the X server holds down; the methods then
 * answer from that copy without asking the server again.
 */
#include "support/held_on_server.h"

#include <algorithm>
#include <cstring>

#include <X11/Xlib.h>

namespace vornik::test {

bool HeldOnServer::keyDown(unsigned int keycode) const {
    // One bit per keycode: 38 is bit 6 of byte 4. From 256 on, at() throws std::out_of_range.
    const unsigned int byte = keys.at(keycode / 8);
    return ((byte >> (keycode % 8)) & 1U) != 0;
}

bool HeldOnServer::anyKeyDown() const {
    return std::any_of(keys.begin(), keys.end(), [](unsigned char byte) { return byte != 0; });
}

bool HeldOnServer::anyButtonDown() const {
    // The mask also carries modifiers such as Shift, which must not count as buttons.
    constexpr unsigned int allButtons =
        Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask;
    return (buttons & allButtons) != 0;
}

HeldOnServer heldOnServer(Display* display) {
    HeldOnServer held;
    char keys[32] = {};
    XQueryKeymap(display, keys);
    std::memcpy(held.keys.data(), keys, sizeof keys);
    Window root = 0;
    Window child = 0;
    int x = 0;
    int y = 0;
    int windowX = 0;
    int windowY = 0;
    XQueryPointer(display, XDefaultRootWindow(display), &root, &child, &x, &y, &windowX, &windowY,
                  &held.buttons);
    return held;
}

}  // namespace vornik::test
