// Prints what the X server holds down: every pressed keycode and the pointer's button mask.
// Exits 0 when nothing is held, 1 when something is, 2 when the display cannot be opened.
#include <cstdio>

#include "support/held_on_server.h"

#include <X11/Xlib.h>

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "x11-held-probe: cannot open display %s\n", XDisplayName(nullptr));
        return 2;
    }
    const vornik::test::HeldOnServer held = vornik::test::heldOnServer(display);
    XCloseDisplay(display);

    std::printf("keys:");
    for (unsigned int keycode = 0; keycode < 256; ++keycode) {
        if (held.keyDown(keycode)) std::printf(" %u", keycode);
    }
    std::printf("\nbuttons: 0x%x\n", held.buttons & (Button1Mask | Button2Mask | Button3Mask |
                                                     Button4Mask | Button5Mask));
    return held.anything() ? 1 : 0;
}
