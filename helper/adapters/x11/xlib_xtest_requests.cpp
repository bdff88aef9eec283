/*
 * Sends fake input and keyboard-mapping changes over one X connection. The fake calls and
 * mapKeycode queue requests in Xlib's output buffer, in order, until flush or a call that waits
 * for a reply sends them. keycodesWithoutKeysyms makes such a round trip and finds the codes that
 * mapKeycode can fill without taking a symbol from a key.
 */
#include "adapters/x11/xlib_xtest_requests.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <memory>

namespace vornik {

bool XlibXTestRequests::fakeMotion(int x, int y) {
    Display* display = connection_.display();
    // The last argument is a delay in milliseconds, so CurrentTime, which is 0, means at once; the
    // button and key calls do the same.
    return XTestFakeMotionEvent(display, XDefaultScreen(display), x, y, CurrentTime) != 0;
}

bool XlibXTestRequests::fakeButton(unsigned int button, bool press) {
    return XTestFakeButtonEvent(connection_.display(), button, press ? True : False, CurrentTime) !=
           0;
}

bool XlibXTestRequests::fakeKey(unsigned int keycode, bool press) {
    return XTestFakeKeyEvent(connection_.display(), keycode, press ? True : False, CurrentTime) !=
           0;
}

void XlibXTestRequests::flush() {
    XFlush(connection_.display());
}

std::vector<unsigned int> XlibXTestRequests::keycodesWithoutKeysyms() {
    Display* display = connection_.display();
    int first = 0;
    int last = 0;
    XDisplayKeycodes(display, &first, &last);
    int perKeycode = 0;
    const std::unique_ptr<KeySym, decltype(&XFree)> keysyms(
        XGetKeyboardMapping(display, static_cast<KeyCode>(first), last - first + 1, &perKeycode),
        &XFree);
    std::vector<unsigned int> empty;
    if (!keysyms) return empty;
    for (int code = first; code <= last; ++code) {
        // The mapping is one flat array with perKeycode entries for each keycode, beginning at
        // first: with first 8 and 7 entries each, code 10 starts at index 14.
        const KeySym* row = keysyms.get() + (code - first) * perKeycode;
        bool none = true;
        for (int level = 0; level < perKeycode; ++level) none = none && row[level] == NoSymbol;
        if (none) empty.push_back(static_cast<unsigned int>(code));
    }
    return empty;
}

void XlibXTestRequests::mapKeycode(unsigned int keycode, std::uint32_t keysym) {
    // Both levels alike, so that a held Shift or Caps Lock cannot pick another symbol.
    KeySym levels[] = {keysym, keysym};
    // The 2 is the number of keysyms per keycode and the 1 the number of keycodes changed.
    XChangeKeyboardMapping(connection_.display(), static_cast<int>(keycode), 2, levels, 1);
}

}  // namespace vornik
