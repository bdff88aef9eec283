/*
 * Reads the pointer position from the X server, in coordinates of the default screen's root
 * window.
 */
#include "adapters/x11/x11_pointer_location.h"

#include <X11/Xlib.h>

namespace vornik {

std::optional<Point> X11PointerLocation::current() {
    Display* display = connection_.display();
    Window root = 0;
    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    int windowX = 0;
    int windowY = 0;
    unsigned int mask = 0;
    // False means the pointer is on another screen, where the root coordinates would not belong to
    // this window.
    if (!XQueryPointer(display, XDefaultRootWindow(display), &root, &child, &rootX, &rootY,
                       &windowX, &windowY, &mask)) {
        return std::nullopt;
    }
    return Point{static_cast<double>(rootX), static_cast<double>(rootY)};
}

}  // namespace vornik
