// Prints what the X server holds down: every pressed keycode and the pointer's button mask.
// Exits 0 when nothing is held, 1 when something is, 2 when the display cannot be opened.
#include <cstdio>

#include <X11/Xlib.h>

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "x11-held-probe: cannot open display %s\n", XDisplayName(nullptr));
        return 2;
    }
    char keys[32] = {};
    XQueryKeymap(display, keys);
    Window root = 0;
    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    int windowX = 0;
    int windowY = 0;
    unsigned int mask = 0;
    XQueryPointer(display, XDefaultRootWindow(display), &root, &child, &rootX, &rootY, &windowX,
                  &windowY, &mask);
    XCloseDisplay(display);

    bool held = false;
    std::printf("keys:");
    for (unsigned int keycode = 0; keycode < 256; ++keycode) {
        if (((static_cast<unsigned int>(keys[keycode / 8]) >> (keycode % 8)) & 1U) != 0) {
            std::printf(" %u", keycode);
            held = true;
        }
    }
    constexpr unsigned int allButtons =
        Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask;
    const unsigned int buttons = mask & allButtons;
    std::printf("\nbuttons: 0x%x\n", buttons);
    return held || buttons != 0 ? 1 : 0;
}
