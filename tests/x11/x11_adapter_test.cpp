/*
 * Runs the X11 adapters against real Xvfb servers and compares their effect with what the server
 * itself reports. The main suite shares one server with two monitors, while each test opens its
 * own connection. Pointer, key and button state is asked for after the requests have been handled,
 * and a small window under the pointer collects the button events. The test without XTEST starts a
 * server of its own, and the layout tests form a separate suite because they rearrange the
 * monitors.
 */
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "adapters/x11/x11_connection.h"
#include "adapters/x11/x11_displays.h"
#include "adapters/x11/x11_event_sink.h"
#include "adapters/x11/x11_input_permission.h"
#include "adapters/x11/x11_pointer_location.h"
#include "adapters/x11/xlib_xtest_requests.h"
#include "core/input/key_codes.h"
#include "fakes/synthetic_events.h"
#include "support/held_on_server.h"
#include "support/xvfb_server.h"

namespace vornik {

// GoogleTest finds PrintTo by argument-dependent lookup in the namespace of the type. That lookup
// doesn't see into the unnamed namespace below, so these three printers have to stay outside it.
void PrintTo(const Rect& r, std::ostream* out) {
    *out << "{" << r.x << ", " << r.y << ", " << r.width << " x " << r.height << "}";
}

void PrintTo(const PixelSize& s, std::ostream* out) {
    *out << s.width << " x " << s.height;
}

void PrintTo(const Point& p, std::ostream* out) {
    *out << "(" << p.x << ", " << p.y << ")";
}

namespace {

// Throws for a name the key table doesn't have, so a misspelt name fails the test instead of
// pressing some other key.
KeyId named(const char* name) {
    return keyNamed(name).value();
}

constexpr int screenWidth = 4480;
constexpr int screenHeight = 1440;
constexpr Rect leftMonitor{0, 0, 1920, 1080};
// Starts where the left monitor ends, at x = 1920, and reaches the screen's right edge at 1920 +
// 2560 = 4480. It is 360 pixels taller than the left one, so the two differ in height as well as
// in place.
constexpr Rect rightMonitor{1920, 0, 2560, 1440};
constexpr Rect wholeScreen{0, 0, screenWidth, screenHeight};

// The casts cut off fractions, which loses nothing here because the rectangles used have whole
// coordinates.
test::Monitor monitor(const std::string& name, Rect r, bool primary = false) {
    return {name,
            static_cast<int>(r.x),
            static_cast<int>(r.y),
            static_cast<int>(r.width),
            static_cast<int>(r.height),
            primary};
}

class X11AdapterTest : public ::testing::Test {
  protected:
    // Runs once per suite. A failed start is kept as text instead of thrown, so that SetUp can
    // fail each test with the cause.
    static void SetUpTestSuite() {
        try {
            server_ = std::make_unique<test::XvfbServer>(screenWidth, screenHeight);
            server_->setMonitors(
                {monitor("left", leftMonitor, true), monitor("right", rightMonitor)});
        } catch (const std::exception& e) {
            server_.reset();
            startError_ = e.what();
        }
    }

    // The pointer is static and would otherwise keep the server running until the process ends.
    // Resetting it also lets the derived suite start with a new server.
    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override {
        ASSERT_NE(server_, nullptr) << "Xvfb did not start: " << startError_;
        connection_ = X11Connection::open(server_->displayName().c_str());
        ASSERT_NE(connection_, nullptr) << "cannot open " << server_->displayName();
    }

    Display* display() const { return connection_->display(); }

    static inline std::unique_ptr<test::XvfbServer> server_;
    static inline std::string startError_;
    std::unique_ptr<X11Connection> connection_;
};

struct PointerState {
    int x = 0;
    int y = 0;
    unsigned int buttons = 0;
};

// Gives the position relative to the root window, thus in whole-screen coordinates. XQueryPointer
// also wants somewhere to write the root, the child and the window-relative position, which are
// not used.
PointerState queryPointer(Display* display) {
    Window root = 0;
    Window child = 0;
    int windowX = 0;
    int windowY = 0;
    PointerState state;
    XQueryPointer(display, XDefaultRootWindow(display), &root, &child, &state.x, &state.y, &windowX,
                  &windowY, &state.buttons);
    return state;
}

bool keyIsDown(Display* display, unsigned int keycode) {
    return test::heldOnServer(display).keyDown(keycode);
}

// Compared as a sequence, so a test sees the order of presses and releases as well as their
// number.
struct ButtonSeen {
    bool press;
    unsigned int button;
    friend bool operator==(const ButtonSeen&, const ButtonSeen&) = default;
};

std::ostream& operator<<(std::ostream& out, const ButtonSeen& seen) {
    return out << (seen.press ? "press " : "release ") << seen.button;
}

// A top-level window that records the buttons pressed and released in it.
class TestWindow {
  public:
    // The centre of the window, which lies at (100, 100) and measures 600 x 400: 100 + 300 = 400
    // and 100 + 200 = 300. Keep it inside if the window's geometry changes, or the window receives
    // no button events.
    static constexpr Point inside{400, 300};

    explicit TestWindow(Display* display)
        : display_(display),
          window_(XCreateSimpleWindow(display, XDefaultRootWindow(display), 100, 100, 600, 400, 0,
                                      0, 0)) {
        // Events are selected before the window is mapped, and the XSync in the constructor waits
        // until both are done, so the first press after construction is already recorded.
        XSelectInput(display, window_, ButtonPressMask | ButtonReleaseMask);
        XMapRaised(display, window_);
        XSync(display, False);
    }
    ~TestWindow() {
        XDestroyWindow(display_, window_);
        // True throws away the events still queued, so none for the destroyed window remain on the
        // connection.
        XSync(display_, True);
    }
    // A copy would destroy the same window a second time.
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    // Everything the server delivered up to now, in order; XSync makes the list complete.
    std::vector<ButtonSeen> takeButtons() {
        XSync(display_, False);
        std::vector<ButtonSeen> seen;
        XEvent event;
        // Takes matching events off the queue without waiting and ends the loop when there are
        // none left, so each call returns only what arrived since the last one.
        while (XCheckWindowEvent(display_, window_, ButtonPressMask | ButtonReleaseMask, &event)) {
            seen.push_back({event.type == ButtonPress, event.xbutton.button});
        }
        return seen;
    }

  private:
    Display* display_;
    Window window_;
};

// Order counts. The pixel size must equal the size of the bounds, so an X11 display has one pixel
// per unit: 1920 x 1080 bounds mean 1920 x 1080 pixels.
void expectDisplays(const std::vector<DisplayInfo>& displays, const std::vector<Rect>& expected) {
    // Leaves this helper before the loop could index past the end of a shorter list; the calling
    // test goes on.
    ASSERT_EQ(displays.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("display " + std::to_string(i));
        EXPECT_EQ(displays[i].bounds, expected[i]);
        EXPECT_EQ(displays[i].pixels, (PixelSize{static_cast<std::int64_t>(expected[i].width),
                                                 static_cast<std::int64_t>(expected[i].height)}));
    }
}

TEST_F(X11AdapterTest, DisplaysAreBothMonitorsWithThePrimaryAsMain) {
    X11Displays displays(*connection_);
    expectDisplays(displays.activeDisplays(), {leftMonitor, rightMonitor});
    EXPECT_EQ(displays.mainDisplayBounds(), leftMonitor);
}

TEST_F(X11AdapterTest, SinkMovesThePointerAnywhereOnBothMonitors) {
    struct Case {
        Point to;
        int x;
        int y;
    };
    // Fractions go to the nearest pixel: 700.6 becomes 701 and 1079.4 becomes 1079. 1919.5 rounds
    // up to 1920, which takes the pointer across the edge onto the right monitor.
    const std::vector<Case> cases{
        {{3200.4, 700.6}, 3200, 701},
        {{4479, 1439}, 4479, 1439},
        {{1919.5, 1079.4}, 1920, 1079},
        {{0, 0}, 0, 0},
    };
    XlibXTestRequests calls(*connection_);
    X11EventSink sink(calls);
    X11PointerLocation location(*connection_);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.to));
        ASSERT_TRUE(sink.post(mouse(EventKind::Move, c.to, std::nullopt)));
        XSync(display(), False);
        const PointerState pointer = queryPointer(display());
        EXPECT_EQ(pointer.x, c.x);
        EXPECT_EQ(pointer.y, c.y);
        // The adapter that reads the position must agree with the server's answer, which is in
        // whole pixels even where a fraction was posted.
        EXPECT_EQ(location.current(), (Point{static_cast<double>(c.x), static_cast<double>(c.y)}));
    }
}

TEST_F(X11AdapterTest, SinkPressesAndReleasesRealButtons) {
    struct Case {
        std::string name;
        SyntheticEvent down;
        SyntheticEvent up;
        unsigned int button;
        unsigned int mask;  // 0 where the core protocol has no state bit for the button
    };
    const Point at = TestWindow::inside;
    // X counts the middle button as 2 and the right one as 3. Buttons 4 to 7 are the wheel's
    // clicks, which is why back and forward are 8 and 9.
    const std::vector<Case> cases{
        {"left", mouse(EventKind::ButtonDown, at, PhysicalButton::Left),
         mouse(EventKind::ButtonUp, at, PhysicalButton::Left), 1, Button1Mask},
        {"right", mouse(EventKind::ButtonDown, at, PhysicalButton::Right),
         mouse(EventKind::ButtonUp, at, PhysicalButton::Right), 3, Button3Mask},
        {"middle", mouse(EventKind::ButtonDown, at, PhysicalButton::Middle),
         mouse(EventKind::ButtonUp, at, PhysicalButton::Middle), 2, Button2Mask},
        {"back", mouse(EventKind::ButtonDown, at, PhysicalButton::Back),
         mouse(EventKind::ButtonUp, at, PhysicalButton::Back), 8, 0},
        {"forward", mouse(EventKind::ButtonDown, at, PhysicalButton::Forward),
         mouse(EventKind::ButtonUp, at, PhysicalButton::Forward), 9, 0},
    };
    TestWindow window(display());
    XlibXTestRequests calls(*connection_);
    X11EventSink sink(calls);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(sink.post(c.down));
        EXPECT_EQ(window.takeButtons(), (std::vector<ButtonSeen>{{true, c.button}}));
        // With a mask of 0 this compares 0 with 0, so for back and forward the proof of the press
        // is the window's event above.
        EXPECT_EQ(queryPointer(display()).buttons & c.mask, c.mask);
        ASSERT_TRUE(sink.post(c.up));
        EXPECT_EQ(window.takeButtons(), (std::vector<ButtonSeen>{{false, c.button}}));
        EXPECT_EQ(queryPointer(display()).buttons & (Button1Mask | Button2Mask | Button3Mask), 0U);
    }
}

TEST_F(X11AdapterTest, SinkPressesAndReleasesRealKeys) {
    struct Case {
        std::string name;
        SyntheticEvent down;
        SyntheticEvent up;
        unsigned int keycode;
    };
    // X keycodes are the kernel's codes plus 8: A is 30 + 8 = 38, left shift 42 + 8 = 50 and the
    // up arrow 103 + 8 = 111.
    const std::vector<Case> cases{
        {"KeyA", key(EventKind::KeyDown, named("KeyA")), key(EventKind::KeyUp, named("KeyA")), 38},
        {"ShiftLeft", key(EventKind::KeyDown, named("ShiftLeft")),
         key(EventKind::KeyUp, named("ShiftLeft")), 50},
        {"ArrowUp", key(EventKind::KeyDown, named("ArrowUp")),
         key(EventKind::KeyUp, named("ArrowUp")), 111},
    };
    XlibXTestRequests calls(*connection_);
    X11EventSink sink(calls);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(sink.post(c.down));
        XSync(display(), False);
        EXPECT_TRUE(keyIsDown(display(), c.keycode));
        ASSERT_TRUE(sink.post(c.up));
        XSync(display(), False);
        EXPECT_FALSE(keyIsDown(display(), c.keycode));
    }
}

TEST_F(X11AdapterTest, WheelPixelsArriveAsWheelClicks) {
    struct Case {
        std::string name;
        std::vector<SyntheticEvent> events;
        std::map<unsigned int, int> clicks;  // presses per X button
    };
    // A click takes 53 pixels. 53 deltas of -2 add up to -106, which is two clicks of button 5,
    // while 52 pixels alone give none. Negative is down or right, positive up or left.
    const std::vector<Case> cases{
        {"many small deltas", std::vector<SyntheticEvent>(53, scroll(-2, 0)), {{5, 2}}},
        {"one click up", {scroll(53, 0)}, {{4, 1}}},
        {"a pixel short", {scroll(52, 0)}, {}},
        {"the last pixel completes a click", {scroll(52, 0), scroll(1, 0)}, {{4, 1}}},
        {"left", {scroll(0, 53)}, {{6, 1}}},
        {"right", {scroll(0, -106)}, {{7, 2}}},
        {"both axes", {scroll(-53, -53)}, {{5, 1}, {7, 1}}},
    };
    TestWindow window(display());
    XlibXTestRequests calls(*connection_);
    // The server delivers wheel clicks to the window under the pointer, so the pointer has to be
    // in the window before the first case.
    ASSERT_TRUE(X11EventSink(calls).post(mouse(EventKind::Move, TestWindow::inside, std::nullopt)));
    window.takeButtons();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new sink for each case, because pixels short of a click stay in the sink: the 52 left
        // by "a pixel short" would add to the next case.
        X11EventSink sink(calls);
        for (const SyntheticEvent& event : c.events) EXPECT_TRUE(sink.post(event));
        std::map<unsigned int, int> presses;
        std::map<unsigned int, int> releases;
        for (const ButtonSeen& seen : window.takeButtons()) {
            // The conditional yields one of the two maps itself, not a copy, so the count goes
            // into the right one.
            ++(seen.press ? presses : releases)[seen.button];
        }
        EXPECT_EQ(presses, c.clicks);
        EXPECT_EQ(releases, c.clicks);
    }
}

TEST_F(X11AdapterTest, GrantedWhereXTestIsPresent) {
    EXPECT_TRUE(X11InputPermission(*connection_).isGranted());
    EXPECT_EQ(X11InputPermission(*connection_).refusal(), std::nullopt);
}

// A server without XTEST takes no synthetic input: the permission is refused at once, with no
// settings that could change it.
TEST(X11InputPermissionWithoutXTest, IsRefusedAsNotOffered) {
    // The option switches off the server's testing extensions, XTEST among them.
    const test::XvfbServer server(640, 480, {"-tst"});
    const auto connection = X11Connection::open(server.displayName().c_str());
    ASSERT_NE(connection, nullptr);
    X11InputPermission permission(*connection);
    EXPECT_FALSE(permission.isGranted());
    EXPECT_EQ(permission.refusal(), PermissionRefusal::NotOffered);
    EXPECT_FALSE(permission.hasSettings());
}

TEST_F(X11AdapterTest, XErrorsAreCountedInsteadOfEndingTheProcess) {
    XlibXTestRequests calls(*connection_);
    const std::uint64_t before = x11ErrorCount();
    // The server has no button 200, yet the call returns true: the request was sent, and the error
    // only comes back later. XSync waits for it, so the count has risen by the next line.
    EXPECT_TRUE(calls.fakeButton(200, true));
    XSync(display(), False);
    EXPECT_EQ(x11ErrorCount(), before + 1);
    // Xlib's default handler would have ended the process; here the connection must still answer
    // afterwards.
    EXPECT_TRUE(X11PointerLocation(*connection_).current().has_value());
}

// Its own server, since every case changes the monitors.
class X11DisplaysLayoutTest : public X11AdapterTest {};

// Checks the choice of the main display separately from the order of the list. With no primary,
// the right monitor stays first in the list while the left one, at the origin, is the main
// display.
TEST_F(X11DisplaysLayoutTest, MainDisplayIsThePrimaryElseTheOneAtTheOriginElseTheFirst) {
    struct Case {
        std::string name;
        std::vector<test::Monitor> monitors;
        bool outputEnabled;
        std::vector<Rect> displays;
        Rect main;
    };
    std::vector<test::Monitor> seventeen;
    std::vector<Rect> firstSixteen;
    // Seventeen monitors side by side, one more than the sixteen expected back. The last starts at
    // 16 × 200 = 3200 and so still fits on the 4480-pixel screen.
    for (int i = 0; i < 17; ++i) {
        const Rect r{i * 200.0, 0, 200, 100};
        seventeen.push_back(monitor("m" + std::to_string(i), r, i == 0));
        if (i < 16) firstSixteen.push_back(r);
    }
    // Neither rectangle touches the origin, which leaves only the rule that the first one is
    // taken.
    const Rect a{100, 0, 1000, 800};
    const Rect b{1100, 0, 1000, 800};
    const std::vector<Case> cases{
        {"primary away from the origin",
         {monitor("left", leftMonitor), monitor("right", rightMonitor, true)},
         true,
         {rightMonitor, leftMonitor},
         rightMonitor},
        {"no primary",
         {monitor("right", rightMonitor), monitor("left", leftMonitor)},
         true,
         {rightMonitor, leftMonitor},
         leftMonitor},
        {"no primary, none at the origin", {monitor("a", a), monitor("b", b)}, true, {a, b}, a},
        {"only the output's own monitor", {}, true, {wholeScreen}, wholeScreen},
        {"no active monitor", {}, false, {}, wholeScreen},
        {"more than fit", seventeen, true, firstSixteen, firstSixteen[0]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case with no active monitor leaves the output off, so it is switched on again before
        // the next layout is set. The case's own setting follows afterwards.
        server_->setOutputEnabled(true);
        server_->setMonitors(c.monitors);
        server_->setOutputEnabled(c.outputEnabled);
        // Made anew for each layout, so nothing read from the previous one can carry over.
        X11Displays displays(*connection_);
        expectDisplays(displays.activeDisplays(), c.displays);
        EXPECT_EQ(displays.mainDisplayBounds(), c.main);
    }
}

}  // namespace
}  // namespace vornik
