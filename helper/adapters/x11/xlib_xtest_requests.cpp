#include "adapters/x11/xlib_xtest_requests.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace vornik {

bool XlibXTestRequests::fakeMotion(int x, int y) {
    Display* display = connection_.display();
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

}  // namespace vornik
