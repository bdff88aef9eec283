
/*
 * Drives an X11 display the way a test user would and reads back the result: keys and pointer
 * moves go in through XTest, and one window records the input it receives. Calls that change
 * something on the server end in XSync, so the server has handled the request by the time they
 * return. Window lookups and queries show failure as an empty optional or false. For that to work
 * on a window that vanishes, an IgnoredXErrors object must be alive, since Xlib hands failed
 * requests to one handler for the whole process.
 */
#include "support/x_desktop.h"

#include <X11/extensions/XTest.h>

namespace vornik::e2e {
namespace {

// Xlib ignores the value returned; coming back at all is what lets the process go on.
int ignoreError(Display*, XErrorEvent*) {
    return 0;
}

// Serves both to select events when the window is created and to fetch them in events(), so the
// two cannot drift apart.
constexpr long targetEvents =
    PointerMotionMask | ButtonPressMask | ButtonReleaseMask | KeyPressMask | KeyReleaseMask;

// Frees what Xlib allocated for a reply.
struct XFreer {
    void operator()(void* data) const { XFree(data); }
};
template <typename T>
using XPointer = std::unique_ptr<T, XFreer>;

// A window without the property gives format 0 and so nullopt, which sends findWindowTitled on to
// plainName.
std::optional<std::string> utf8Name(Display* display, Window window) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    // The length is counted in 32-bit units, so at most 4096 bytes of the title are read.
    const int status = XGetWindowProperty(display, window, name, 0, 1024, False, utf8, &type,
                                          &format, &count, &left, &data);
    // Takes ownership before the checks, so the early return frees the reply too.
    const XPointer<unsigned char> owned(data);
    if (status != Success || data == nullptr || format != 8) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(data), count);
}

std::optional<std::string> plainName(Display* display, Window window) {
    char* name = nullptr;
    if (XFetchName(display, window, &name) == 0 || name == nullptr) return std::nullopt;
    const XPointer<char> owned(name);
    return std::string(name);
}

bool isViewable(Display* display, Window window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) != 0 &&
           attributes.map_state == IsViewable;
}

}  // namespace

// The handler is global, so nested objects must go in the reverse order of their creation to
// restore the right one.
IgnoredXErrors::IgnoredXErrors() : previous_(XSetErrorHandler(ignoreError)) {}

IgnoredXErrors::~IgnoredXErrors() {
    XSetErrorHandler(previous_);
}

TargetWindow::TargetWindow(Display* display, RootRect area) : display_(display) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.event_mask = targetEvents;
    // The server reads only attributes whose CW bit is in the value mask; a further attribute set
    // above needs its bit here.
    window_ = XCreateWindow(display, XDefaultRootWindow(display), area.x, area.y,
                            static_cast<unsigned int>(area.width),
                            static_cast<unsigned int>(area.height), 0, CopyFromParent, InputOutput,
                            nullptr, CWOverrideRedirect | CWEventMask, &attributes);
    XMapRaised(display, window_);
    XSync(display, False);
}

TargetWindow::~TargetWindow() {
    XDestroyWindow(display_, window_);
    // True discards every event queued on this connection, including those of other windows.
    XSync(display_, True);
}

const std::vector<SeenEvent>& TargetWindow::events() {
    // Faked input sent earlier may still be on its way; the round trip brings its events into the
    // queue before the loop drains it.
    XSync(display_, False);
    XEvent event;
    while (XCheckWindowEvent(display_, window_, targetEvents, &event)) {
        switch (event.type) {
            case MotionNotify:
                events_.push_back({event.type, {event.xmotion.x_root, event.xmotion.y_root}, 0});
                break;
            case ButtonPress:
            case ButtonRelease:
                events_.push_back({event.type,
                                   {event.xbutton.x_root, event.xbutton.y_root},
                                   event.xbutton.button});
                break;
            case KeyPress:
            case KeyRelease:
                events_.push_back(
                    {event.type, {event.xkey.x_root, event.xkey.y_root}, event.xkey.keycode});
                break;
            default:
                break;
        }
    }
    // The list grows over the window's lifetime, so a later call returns the earlier events again,
    // followed by the new ones.
    return events_;
}

// Looks only at direct children of the root, bottom of the stack first, so the lowest of several
// windows with the same title wins.
std::optional<Window> findWindowTitled(Display* display, std::string_view title) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, XDefaultRootWindow(display), &root, &parent, &children, &count) == 0) {
        return std::nullopt;
    }
    const XPointer<Window> owned(children);
    for (unsigned int i = 0; i < count; ++i) {
        const Window window = children[i];
        std::optional<std::string> name = utf8Name(display, window);
        if (!name) name = plainName(display, window);
        // An empty optional never equals the title, so a window without a name is passed over even
        // when the title is empty.
        if (name == title && isViewable(display, window)) return window;
    }
    return std::nullopt;
}

std::optional<int> windowHeight(Display* display, Window window) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0) return std::nullopt;
    return attributes.height;
}

void focus(Display* display, Window window) {
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
}

// Compares the exact window: focus on a child of it counts as false.
bool hasFocus(Display* display, Window window) {
    Window focused = 0;
    int revert = 0;
    XGetInputFocus(display, &focused, &revert);
    return focused == window;
}

std::vector<KeySym> keyboardMapping(Display* display) {
    int first = 0;
    int last = 0;
    XDisplayKeycodes(display, &first, &last);
    int perKeycode = 0;
    KeySym* keysyms =
        XGetKeyboardMapping(display, static_cast<KeyCode>(first), last - first + 1, &perKeycode);
    if (keysyms == nullptr) return {};
    // The keysyms of keycode k start at (k - first) * perKeycode. With keycodes 8 to 255 and 7
    // keysyms each there are 1736 entries, and keycode 10 starts at 14.
    std::vector<KeySym> mapping(keysyms,
                                keysyms + static_cast<std::ptrdiff_t>((last - first + 1) * perKeycode));
    XFree(keysyms);
    return mapping;
}

// Gives 0 when no key carries the keysym, and says nothing of the modifiers needed to reach it.
unsigned int keycodeFor(Display* display, KeySym keysym) {
    return XKeysymToKeycode(display, keysym);
}

void tapKey(Display* display, KeySym keysym) {
    const unsigned int keycode = keycodeFor(display, keysym);
    // The last argument is a delay in milliseconds; CurrentTime is 0, so the press and the release
    // follow at once.
    XTestFakeKeyEvent(display, keycode, True, CurrentTime);
    XTestFakeKeyEvent(display, keycode, False, CurrentTime);
    XSync(display, False);
}

void typeText(Display* display, std::string_view text) {
    // Going through unsigned char keeps a byte above 127 from turning into a huge keysym by sign
    // extension.
    for (const char c : text) tapKey(display, static_cast<KeySym>(static_cast<unsigned char>(c)));
}

void movePointer(Display* display, RootPoint to) {
    XTestFakeMotionEvent(display, XDefaultScreen(display), to.x, to.y, CurrentTime);
    XSync(display, False);
}

RootPoint pointerPosition(Display* display) {
    Window root = 0;
    Window child = 0;
    RootPoint at;
    int windowX = 0;
    int windowY = 0;
    unsigned int mask = 0;
    XQueryPointer(display, XDefaultRootWindow(display), &root, &child, &at.x, &at.y, &windowX,
                  &windowY, &mask);
    return at;
}

void sendDeleteWindow(Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server sends the message to the client that created the window,
    // whatever events it selected.
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
}

}  // namespace vornik::e2e
