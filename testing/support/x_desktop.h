#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <X11/Xlib.h>

namespace vornik::e2e {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayHandle = std::unique_ptr<Display, DisplayCloser>;

// Xlib's default handler ends the process, and the helper's window may vanish under a request
// while the helper ends.
class IgnoredXErrors {
  public:
    IgnoredXErrors();
    ~IgnoredXErrors();
    IgnoredXErrors(const IgnoredXErrors&) = delete;
    IgnoredXErrors& operator=(const IgnoredXErrors&) = delete;

  private:
    XErrorHandler previous_;
};

struct RootRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct RootPoint {
    int x = 0;
    int y = 0;
};

struct SeenEvent {
    int type = 0;
    RootPoint root;
    // The button or the keycode.
    unsigned int detail = 0;
};

// An override-redirect window, which maps at once without a window manager, recording the
// pointer and key events it gets.
class TargetWindow {
  public:
    TargetWindow(Display* display, RootRect area);
    ~TargetWindow();
    TargetWindow(const TargetWindow&) = delete;
    TargetWindow& operator=(const TargetWindow&) = delete;

    Window id() const { return window_; }
    // Every event delivered up to now, oldest first.
    const std::vector<SeenEvent>& events();

  private:
    Display* display_;
    Window window_;
    std::vector<SeenEvent> events_;
};

// The viewable top-level window with this title, by _NET_WM_NAME or WM_NAME.
std::optional<Window> findWindowTitled(Display* display, std::string_view title);
std::optional<int> windowHeight(Display* display, Window window);

void focus(Display* display, Window window);
bool hasFocus(Display* display, Window window);
unsigned int keycodeFor(Display* display, KeySym keysym);
// Every keycode's keysyms, as a client reads the core keyboard mapping: asked of the server,
// not from Xlib's copy.
std::vector<KeySym> keyboardMapping(Display* display);
void tapKey(Display* display, KeySym keysym);
// Characters whose keysyms are their own codes: digits, lower-case letters and space.
void typeText(Display* display, std::string_view text);
void movePointer(Display* display, RootPoint to);
RootPoint pointerPosition(Display* display);
// The window manager's way of asking a window to close.
void sendDeleteWindow(Display* display, Window window);

}  // namespace vornik::e2e
