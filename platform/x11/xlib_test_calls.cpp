/*
 * Sends fake input through XTest on the connection's display, on its default screen. Xlib may keep
 * these requests in its output buffer, so a caller that needs them delivered now must end with
 * flush().
 */
#include "platform/x11/xlib_test_calls.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace vornik {

bool XlibTestCalls::fakeMotion(int x, int y) {
    Display* display = connection_.display();
    return XTestFakeMotionEvent(display, XDefaultScreen(display), x, y, CurrentTime) != 0;
}

bool XlibTestCalls::fakeButton(unsigned int button, bool press) {
    return XTestFakeButtonEvent(connection_.display(), button, press ? True : False, CurrentTime) !=
           0;
}

bool XlibTestCalls::fakeKey(unsigned int keycode, bool press) {
    return XTestFakeKeyEvent(connection_.display(), keycode, press ? True : False, CurrentTime) !=
           0;
}

void XlibTestCalls::flush() {
    XFlush(connection_.display());
}

}  // namespace vornik
