// The Windows layer under wine, on the private desktop the test fixture started: two monitors,
// second 1280x1024 at (-1280,0) | main 1920x1080 at (0,0).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fakes/fake_clock.h"
#include "core/input/injector.h"
#include "core/input/input_event.h"
#include "adapters/win/win32_input_calls.h"
#include "adapters/win/win_displays.h"
#include "adapters/win/win_event_sink.h"
#include "adapters/win/win_pointer_location.h"
#include "held_keys.h"
#include "test_window.h"

namespace vornik {
namespace {

using test::Received;
using test::TestWindow;

// The monitors as the X server reported them ("WxH+X+Y", the primary one starred), moved so
// that the primary one's top-left is the origin, as Windows places it.
std::vector<Rect> xMonitors(Rect& primary) {
    // Without the variable the list is empty, and the caller's count check fails naming it.
    const char* text = std::getenv("VORNIK_X_MONITORS");
    if (text == nullptr) return {};
    std::vector<Rect> monitors;
    std::stringstream list(text);
    std::string item;
    // With "1920x1080+1280+0*,1280x1024+0+0" the first item is the primary at 1280,0. Taking that
    // offset from both leaves the primary at 0,0 and the other at -1280,0. The three char
    // variables only swallow the "x" and the two plus signs.
    while (std::getline(list, item, ',')) {
        Rect r;
        char x = 0;
        char plus = 0;
        char plus2 = 0;
        std::stringstream in(item);
        in >> r.width >> x >> r.height >> plus >> r.x >> plus2 >> r.y;
        // The star comes after the last number, so the reads above never reach it.
        if (item.ends_with('*')) primary = r;
        monitors.push_back(r);
    }
    // The shift waits until the whole list is read, since the primary may come after monitors that
    // need its offset.
    for (Rect& r : monitors) {
        r.x -= primary.x;
        r.y -= primary.y;
    }
    // Cleared only now, because the loop above needs the old offset.
    primary.x = 0;
    primary.y = 0;
    return monitors;
}

// Both lists are sorted with this, left to right and then top to bottom, so the order in which
// Windows enumerates the monitors does not matter.
bool byPosition(const Rect& a, const Rect& b) {
    return std::pair(a.x, a.y) < std::pair(b.x, b.y);
}

TEST(WinDisplaysTest, MatchTheXServersMonitors) {
    Rect primary;
    std::vector<Rect> expected = xMonitors(primary);
    ASSERT_EQ(expected.size(), 2u) << "VORNIK_X_MONITORS";
    WinDisplays displays;
    std::vector<Rect> found;
    for (const DisplayInfo& display : displays.activeDisplays()) {
        ASSERT_TRUE(display.pixels.has_value());
        // The pixel size equals the bounds, so no scaling lies between the two on this desktop.
        EXPECT_EQ(display.pixels->width, static_cast<std::int64_t>(display.bounds.width));
        EXPECT_EQ(display.pixels->height, static_cast<std::int64_t>(display.bounds.height));
        found.push_back(display.bounds);
    }
    std::ranges::sort(expected, byPosition);
    std::ranges::sort(found, byPosition);
    EXPECT_EQ(found, expected);
    EXPECT_EQ(displays.mainDisplayBounds(), primary);
}

// The technician sees the second monitor, 1280x1024 at (-1280,0).
class WineDesktopTest : public ::testing::Test {
  protected:
    // The window's rectangle is given by its edges, left -1280 to right 0 and top 0 to bottom
    // 1024, so it covers the whole second monitor and gets the input sent there.
    WineDesktopTest()
        : sink_(calls_), injector_(displays_, sink_, clock_), window_({-1280, 0, 0, 1024}) {}

    void SetUp() override {
        // The display is chosen by its size alone, which works because the two monitors differ in
        // size. Later positions are fractions of this display.
        ASSERT_EQ(injector_.selectDisplay(1280, 1024), "display 1280\u00D71024");
    }

    // Takes the same JSON as the technician's events, so reading and mapping are tested along with
    // the injection. An event that does not read fails at value().
    void handle(const std::string& json) {
        injector_.handle(readInputEvent(nlohmann::json::parse(json)).value());
    }

    // An empty result is reported here with the message's number.
    std::vector<Received> await(UINT message) {
        std::vector<Received> got = window_.waitFor(message);
        EXPECT_FALSE(got.empty()) << "no message " << message;
        return got;
    }

    // Members are built in this order: the sink needs the calls, and the injector needs the
    // displays, the sink and the clock, so those stay above it.
    Win32InputCalls calls_;
    WinDisplays displays_;
    WinEventSink sink_;
    FakeClock clock_;
    Injector injector_;
    TestWindow window_;
};

TEST_F(WineDesktopTest, MovesLandAtTheMappedPositions) {
    struct Row {
        const char* event;
        POINT screen;
    };
    // A fraction is multiplied by the size less one and added to the display's origin. So x = 1
    // gives -1280 + 1279 = -1, the last column of this monitor, and not 0, which belongs to the
    // main one.
    const Row rows[] = {
        {R"({"t":"move","x":0,"y":0})", {-1280, 0}},
        {R"({"t":"move","x":1,"y":1})", {-1, 1023}},
        {R"({"t":"move","x":0.25,"y":0.5})", {-960, 512}},  // 319.75, 511.5 rounded
        {R"({"t":"move","x":0.75,"y":0.1})", {-321, 102}},  // 959.25, 102.3
        {R"({"t":"move","x":2,"y":-1})", {-1, 0}},          // clamped into the display
    };
    WinPointerLocation pointer;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.event);
        handle(row.event);
        // Waits for a move to this exact spot and passes over any others that arrive before it.
        const std::vector<Received> got = window_.waitFor([&](const Received& r) {
            return r.message == WM_MOUSEMOVE && r.screen.x == row.screen.x &&
                   r.screen.y == row.screen.y;
        });
        ASSERT_FALSE(got.empty()) << "no move to " << row.screen.x << "," << row.screen.y;
        // The position is also read back from the system, which must agree with what the window
        // was told.
        EXPECT_EQ(pointer.current(),
                  (Point{static_cast<double>(row.screen.x), static_cast<double>(row.screen.y)}));
    }
}

TEST_F(WineDesktopTest, ButtonsArriveWhereTheyWerePressed) {
    struct Row {
        int button;
        UINT down;
        UINT up;
        int xButton;
    };
    // Buttons 3 and 4 share one pair of messages, so only the xButton value tells them apart; for
    // the other three it is 0.
    const Row rows[] = {
        {0, WM_LBUTTONDOWN, WM_LBUTTONUP, 0},        {1, WM_MBUTTONDOWN, WM_MBUTTONUP, 0},
        {2, WM_RBUTTONDOWN, WM_RBUTTONUP, 0},        {3, WM_XBUTTONDOWN, WM_XBUTTONUP, XBUTTON1},
        {4, WM_XBUTTONDOWN, WM_XBUTTONUP, XBUTTON2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.button);
        const std::string b = std::to_string(row.button);
        handle(R"({"t":"down","x":0.5,"y":0.25,"b":)" + b + "}");
        handle(R"({"t":"up","x":0.5,"y":0.25,"b":)" + b + "}");
        const Received down = await(row.down).back();
        const Received up = await(row.up).back();
        // The rounding comes after the origin is added: -640.5 becomes -641, whereas rounding
        // 639.5 first would have given -640.
        EXPECT_EQ(down.screen.x, -641);  // -1280 + 639.5, rounded away from zero
        EXPECT_EQ(down.screen.y, 256);   // 255.75
        EXPECT_EQ(down.xButton, row.xButton);
        EXPECT_EQ(up.xButton, row.xButton);
    }
}

// Wheel pixels arrive as whole notches; the rest waits for the next event of its axis.
TEST_F(WineDesktopTest, WheelsArriveInWholeNotches) {
    // Wheel events carry no position here, so a move first puts the pointer in the middle of the
    // window.
    handle(R"({"t":"move","x":0.5,"y":0.5})");
    await(WM_MOUSEMOVE);
    // A notch is 53 px and arrives as 120. The 30 px wait, 30 + 23 makes one notch up, and 106 px
    // make two, so -240. Up and right are positive in Windows, while a negative dy means up in the
    // event.
    handle(R"({"t":"wheel","dx":0,"dy":-30})");     // 30 px up: nothing yet
    handle(R"({"t":"wheel","dx":0,"dy":-23})");     // 53 px up: one notch
    handle(R"({"t":"wheel","dx":53,"dy":0})");      // 53 px right
    handle(R"({"t":"wheel","dx":-106,"dy":106})");  // 106 px left and down, in one call
    std::vector<std::pair<UINT, int>> wheels;
    // This is the last message expected, since the vertical wheel of a combined event is sent
    // before the horizontal one. Once it is here, the list holds all the wheels before it.
    const std::vector<Received> got = window_.waitFor(
        [](const Received& r) { return r.message == WM_MOUSEHWHEEL && r.wheel == -240; });
    for (const Received& r : got) {
        // Other messages, such as moves, are passed over; the order of the wheels is kept and
        // compared.
        if (r.message == WM_MOUSEWHEEL || r.message == WM_MOUSEHWHEEL) {
            wheels.emplace_back(r.message, r.wheel);
        }
    }
    const std::vector<std::pair<UINT, int>> expected{
        {WM_MOUSEWHEEL, 120}, {WM_MOUSEHWHEEL, 120}, {WM_MOUSEWHEEL, -240}, {WM_MOUSEHWHEEL, -240}};
    EXPECT_EQ(wheels, expected);
}

TEST_F(WineDesktopTest, KeysArriveByScanCodeWithTheExtendedBit) {
    // Keys go to the foreground window, so without this check every row would fail with no hint of
    // the cause.
    ASSERT_EQ(::GetForegroundWindow(), window_.handle());
    struct Row {
        const char* code;
        UINT down;
        WPARAM key;  // 0: not checked
        unsigned int scan;
        bool extended;
    };
    // Some pairs share a scan code and differ only in the extended bit: Enter and NumpadEnter are
    // both 0x1C, and the two Control keys are both 0x1D. ShiftRight has a code of its own, 0x36,
    // and is not extended. Alt pressed alone comes as a system key message.
    const Row rows[] = {
        {"KeyA", WM_KEYDOWN, 'A', 0x1E, false},
        {"Digit1", WM_KEYDOWN, '1', 0x02, false},
        {"Enter", WM_KEYDOWN, VK_RETURN, 0x1C, false},
        {"NumpadEnter", WM_KEYDOWN, VK_RETURN, 0x1C, true},
        {"ArrowUp", WM_KEYDOWN, VK_UP, 0x48, true},
        {"Delete", WM_KEYDOWN, VK_DELETE, 0x53, true},
        {"NumpadDecimal", WM_KEYDOWN, 0, 0x53, false},
        // Wine takes the virtual key from the input, and its MapVirtualKeyW reads this
        // extended scan code as the slash key's.
        {"NumpadDivide", WM_KEYDOWN, 0, 0x35, true},
        {"ShiftLeft", WM_KEYDOWN, VK_SHIFT, 0x2A, false},
        {"ShiftRight", WM_KEYDOWN, VK_SHIFT, 0x36, false},
        {"ControlLeft", WM_KEYDOWN, VK_CONTROL, 0x1D, false},
        {"ControlRight", WM_KEYDOWN, VK_CONTROL, 0x1D, true},
        {"AltLeft", WM_SYSKEYDOWN, VK_MENU, 0x38, false},
        {"F5", WM_KEYDOWN, VK_F5, 0x3F, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        const std::string code = row.code;
        // Press and release are both sent before anything is checked, so a failing row leaves no
        // key held for the next one.
        handle(R"({"t":"key","code":")" + code + R"(","down":true})");
        handle(R"({"t":"key","code":")" + code + R"(","down":false})");
        const Received down = await(row.down).back();
        // A release may come as either message, Alt being the special case, so the scan code
        // decides whether it belongs to this row.
        const std::vector<Received> ups = window_.waitFor([&](const Received& r) {
            return (r.message == WM_KEYUP || r.message == WM_SYSKEYUP) && r.scan == row.scan;
        });
        ASSERT_FALSE(ups.empty()) << "no key up";
        const Received up = ups.back();
        if (row.key != 0) {
            EXPECT_EQ(down.key, row.key);
        }
        EXPECT_EQ(down.scan, row.scan);
        EXPECT_EQ(down.extended, row.extended);
        EXPECT_EQ(up.scan, row.scan);
        EXPECT_EQ(up.extended, row.extended);
    }
}

// Without a window of the test's: wine matches its key state to the X server's whenever the
// pointer enters one of its windows, which would let go of the keys before releaseAll could.
TEST(WinReleaseTest, NothingStaysHeldAfterReleaseAll) {
    Win32InputCalls calls;
    WinDisplays displays;
    WinEventSink sink(calls);
    FakeClock clock;
    Injector injector(displays, sink, clock);
    // Only presses, of each kind: a plain button, an X button, modifiers of both sides, a letter
    // and an extended key.
    for (const char* event : {
             R"({"t":"down","x":0.5,"y":0.5,"b":0})",
             R"({"t":"down","x":0.5,"y":0.5,"b":3})",
             R"({"t":"key","code":"ShiftLeft","down":true})",
             R"({"t":"key","code":"ControlRight","down":true})",
             R"({"t":"key","code":"KeyA","down":true})",
             R"({"t":"key","code":"ArrowLeft","down":true})",
         }) {
        injector.handle(readInputEvent(nlohmann::json::parse(event)).value());
    }
    // Six presses show as eight held keys, because Shift and Control each count once in general
    // and once for their side. The list runs in ascending order of virtual key code. Without this
    // check the empty list below could pass with nothing ever pressed.
    EXPECT_EQ(test::heldKeys(), (std::vector<int>{VK_LBUTTON, VK_XBUTTON1, VK_SHIFT, VK_CONTROL,
                                                  VK_LEFT, 'A', VK_LSHIFT, VK_RCONTROL}));
    injector.releaseAll();
    EXPECT_EQ(test::heldKeys(), std::vector<int>{});
}

}  // namespace
}  // namespace vornik
