/*
 * Checks which INPUT records `WinEventSink` makes of each event, without sending any to Windows.
 * `RecordingCalls` stands in for the system: it notes each `send`, supplies the desktop and the
 * virtual keys, and can pretend that input was dropped. Most tests list events beside the exact
 * records expected and go through `expectTranslations`. The wheel test keeps one sink over several
 * steps instead, because the sink remembers pixels that do not yet make a notch.
 */
#include "adapters/win/win_event_sink.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "adapters/win/win_input_permission.h"
#include "core/input/key_codes.h"
#include "fakes/synthetic_events.h"
#include "recorded_input.h"

namespace vornik {
namespace {

using test::keyInput;
using test::mouseInput;
using test::pointerAt;
using test::Recorded;

// second 1280x1024 at (-1280,0) | main 1920x1080 at (0,0)
constexpr VirtualDesktop twoMonitors{-1280, 0, 3200, 1080};

// Records each SendInput call; virtual keys are the scan code plus 0x100, to tell them apart.
class RecordingCalls final : public SendInputCalls {
  public:
    unsigned int send(std::span<const INPUT> inputs) override {
        calls.push_back(test::recorded(inputs));
        // Like SendInput, this returns how many inputs went in; a smaller number tells the sink
        // that some were dropped.
        return inserted.value_or(static_cast<unsigned int>(inputs.size()));
    }
    VirtualDesktop virtualDesktop() override { return desktop; }
    WORD virtualKeyOf(unsigned int scanCode) override {
        // A prefixed code keeps its prefix: 0xE048 becomes 0xE148, which shows that the lookup got
        // the whole code and not just its low byte.
        return static_cast<WORD>(0x100 + scanCode);
    }

    // The outer list has one entry per `send`, so tests can tell two inputs in one call from two
    // calls.
    std::vector<std::vector<Recorded>> calls;
    VirtualDesktop desktop = twoMonitors;
    // Empty means that everything goes in; a value is returned as it is, whatever was passed.
    std::optional<unsigned int> inserted;
};

SyntheticEvent typed(std::u32string text) {
    SyntheticEvent e;
    e.kind = EventKind::Text;
    e.text = std::move(text);
    return e;
}

struct Translation {
    std::string name;
    SyntheticEvent event;
    std::vector<Recorded> inputs;  // one SendInput call; empty: the event is dropped
};

// Each case gets a sink of its own, so nothing carries over between them. `post` must return true
// exactly when inputs are expected, and those must go out in a single call.
void expectTranslations(const std::vector<Translation>& cases) {
    for (const Translation& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingCalls calls;
        WinEventSink sink(calls);
        EXPECT_EQ(sink.post(c.event), !c.inputs.empty());
        if (c.inputs.empty()) {
            EXPECT_TRUE(calls.calls.empty());
        } else {
            EXPECT_EQ(calls.calls, std::vector<std::vector<Recorded>>{c.inputs});
        }
    }
}

SyntheticEvent moved(Point at) {
    return mouse(EventKind::Move, at, std::nullopt);
}

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Windows maps n to origin + n * size / 65536, rounded down: each row's n lands on its pixel.
TEST(WinEventSinkTest, MovesLandOnTheirPixelOfTheVirtualDesktop) {
    // The value sent is the pixel's offset scaled up and rounded up. Pixel 0 of the main monitor
    // lies 1280 from the left edge: 1280 * 65536 / 3200 = 26214.4, sent as 26215. Sending 26214
    // would map back to offset 1279, one pixel too far left.
    expectTranslations({
        {"left edge of the second monitor", moved({-1280, 0}), {pointerAt(0, 0)}},
        {"origin of the main monitor", moved({0, 0}), {pointerAt(26215, 0)}},
        {"rounded to the nearest pixel", moved({0.6, 539.4}), {pointerAt(26235, 32708)}},
        {"last pixel", moved({1919, 1079}), {pointerAt(65516, 65476)}},
        {"beyond the desktop clamps to its edge", moved({5000, -40}), {pointerAt(65516, 0)}},
        {"far beyond clamps too", moved({-1e12, 1e12}), {pointerAt(0, 65476)}},
        {"left drag",
         mouse(EventKind::Move, {-640, 512}, PhysicalButton::Left),
         {pointerAt(13108, 31069)}},
        {"other drag",
         mouse(EventKind::Move, {100, 100}, PhysicalButton::Middle),
         {pointerAt(28263, 6069)}},
        {"NaN", moved({nan, 5}), {}},
        {"infinite", moved({5, -inf}), {}},
    });
    // Goes through every pixel of several widths, as rounding errors may show at only a few of
    // them. The origin of -7 makes sure that the desktop's offset is taken off.
    for (int size : {1, 2, 3, 1080, 1920, 3200, 7680}) {
        SCOPED_TRACE(size);
        RecordingCalls calls;
        calls.desktop = {-7, 0, size, size};
        WinEventSink sink(calls);
        for (int pixel = 0; pixel < size; ++pixel) {
            ASSERT_TRUE(sink.post(moved({pixel - 7.0, static_cast<double>(pixel)})));
            const Recorded input = calls.calls.back().front();
            // The shift by 16 is the division by 65536, rounded down, that Windows performs.
            ASSERT_EQ(-7 + (std::int64_t{input.dx} * size >> 16), pixel - 7) << pixel;
            ASSERT_LE(input.dx, 65535);
        }
    }
}

TEST(WinEventSinkTest, NoDesktopNoMove) {
    RecordingCalls calls;
    // With no width or height there is nothing to scale by, so the move must be refused before any
    // `send`.
    calls.desktop = {0, 0, 0, 0};
    WinEventSink sink(calls);
    EXPECT_FALSE(sink.post(moved({0, 0})));
    EXPECT_TRUE(calls.calls.empty());
}

TEST(WinEventSinkTest, ButtonsTravelWithTheirPosition) {
    const Point at{0, 0};
    // Position and button share one INPUT, so the press cannot land where the pointer was before.
    // 26215 is x = 0 on the main monitor.
    const auto there = [](DWORD flags, DWORD data = 0) {
        return std::vector{pointerAt(26215, 0, flags, data)};
    };
    const auto down = [at](std::optional<PhysicalButton> button) {
        return mouse(EventKind::ButtonDown, at, button, 1);
    };
    const auto up = [at](std::optional<PhysicalButton> button) {
        return mouse(EventKind::ButtonUp, at, button, 1);
    };
    expectTranslations({
        {"left down", down(PhysicalButton::Left), there(MOUSEEVENTF_LEFTDOWN)},
        {"left up", up(PhysicalButton::Left), there(MOUSEEVENTF_LEFTUP)},
        {"right down", down(PhysicalButton::Right), there(MOUSEEVENTF_RIGHTDOWN)},
        {"right up", up(PhysicalButton::Right), there(MOUSEEVENTF_RIGHTUP)},
        {"middle", down(PhysicalButton::Middle), there(MOUSEEVENTF_MIDDLEDOWN)},
        {"middle up", up(PhysicalButton::Middle), there(MOUSEEVENTF_MIDDLEUP)},
        {"back", down(PhysicalButton::Back), there(MOUSEEVENTF_XDOWN, XBUTTON1)},
        {"back up", up(PhysicalButton::Back), there(MOUSEEVENTF_XUP, XBUTTON1)},
        {"forward", up(PhysicalButton::Forward), there(MOUSEEVENTF_XUP, XBUTTON2)},
        {"a button no pointer has", down(std::nullopt), {}},
        {"non-finite position", mouse(EventKind::ButtonDown, {nan, 0}, PhysicalButton::Left), {}},
    });
}

TEST(WinEventSinkTest, KeysGoByScanCodeWithTheExtendedFlag) {
    const KeyId keyA = keyNamed("KeyA").value();
    const KeyId arrowUp = keyNamed("ArrowUp").value();
    const KeyId shiftLeft = keyNamed("ShiftLeft").value();
    const KeyId shiftRight = keyNamed("ShiftRight").value();
    const KeyId controlRight = keyNamed("ControlRight").value();
    const KeyId metaLeft = keyNamed("MetaLeft").value();
    const KeyId numpadEnter = keyNamed("NumpadEnter").value();
    SyntheticEvent unknownKind = key(EventKind::KeyDown, keyA);
    // A value outside the enum must be dropped and not taken for one of the known kinds.
    unknownKind.kind = static_cast<EventKind>(99);
    constexpr DWORD ext = KEYEVENTF_EXTENDEDKEY;
    constexpr DWORD up = KEYEVENTF_KEYUP;
    // The low byte goes out as the scan code and the 0xE0 prefix as the extended flag: ArrowUp,
    // 0xE048, is sent as 0x48 with that flag. ShiftRight carries no prefix and so no flag.
    expectTranslations({
        {"KeyA down", key(EventKind::KeyDown, keyA), {keyInput(0x1E, 0, 0x11E)}},
        {"KeyA up", key(EventKind::KeyUp, keyA), {keyInput(0x1E, up, 0x11E)}},
        {"ArrowUp down", key(EventKind::KeyDown, arrowUp), {keyInput(0x48, ext, 0xE148)}},
        {"ArrowUp up", key(EventKind::KeyUp, arrowUp), {keyInput(0x48, ext | up, 0xE148)}},
        {"NumpadEnter", key(EventKind::KeyDown, numpadEnter), {keyInput(0x1C, ext, 0xE11C)}},
        {"ShiftLeft pressed", key(EventKind::KeyDown, shiftLeft), {keyInput(0x2A, 0, 0x12A)}},
        {"ShiftRight released", key(EventKind::KeyUp, shiftRight), {keyInput(0x36, up, 0x136)}},
        {"ControlRight pressed",
         key(EventKind::KeyDown, controlRight),
         {keyInput(0x1D, ext, 0xE11D)}},
        {"MetaLeft pressed", key(EventKind::KeyDown, metaLeft), {keyInput(0x5B, ext, 0xE15B)}},
        {"a key outside the table", key(EventKind::KeyDown, KeyId{200}), {}},
        {"unknown event kind", unknownKind, {}},
    });
}

struct WheelStep {
    SyntheticEvent event;
    std::vector<Recorded> inputs;  // one SendInput call, or none
};

struct WheelCase {
    std::string name;
    std::vector<WheelStep> steps;
};

// Positive is up, as in Windows: up(-1) expects a delta of -120.
Recorded up(LONG notches) {
    return mouseInput(MOUSEEVENTF_WHEEL, notches * WHEEL_DELTA);
}
// Positive is to the right, the opposite sign of the event's horizontal pixels.
Recorded tilt(LONG notches) {
    return mouseInput(MOUSEEVENTF_HWHEEL, notches * WHEEL_DELTA);
}

TEST(WinEventSinkTest, WheelPixelsBecomeNotchesAndKeepTheRemainder) {
    // 53 deltas of 2 px down: a notch once 54 px have gathered, the next at 106 px.
    std::vector<WheelStep> smallDeltas(53, {scroll(-2, 0), {}});
    // A notch is 53 px. The 27th delta brings the sum to 54, which leaves 1 over; 26 more add 52
    // and complete the second notch at index 52.
    smallDeltas[26].inputs = {up(-1)};
    smallDeltas[52].inputs = {up(-1)};
    // The rest is kept by sign and by axis: 160 px give 3 notches and leave 1, so 51 more are not
    // enough and 1 further px is. In the last case the rest must be dropped: 2147483648 leaves 21
    // after division by 53, and with -21 still pending the next 53 px would reach only 32 and
    // scroll nothing.
    const std::vector<WheelCase> cases{
        {"many small deltas scroll like one large one", smallDeltas},
        {"one notch's worth up", {{scroll(53, 0), {up(1)}}}},
        {"one notch's worth down", {{scroll(-53, 0), {up(-1)}}}},
        {"a pixel short, then the last pixel", {{scroll(52, 0), {}}, {scroll(1, 0), {up(1)}}}},
        {"several notches at once, in one input, keep the rest",
         {{scroll(160, 0), {up(3)}}, {scroll(51, 0), {}}, {scroll(1, 0), {up(1)}}}},
        {"scrolling back cancels pending pixels",
         {{scroll(52, 0), {}},
          {scroll(-52, 0), {}},
          {scroll(-1, 0), {}},
          {scroll(-52, 0), {up(-1)}}}},
        {"horizontal: positive is left, which Windows tilts negative",
         {{scroll(0, 53), {tilt(-1)}}, {scroll(0, -106), {tilt(2)}}}},
        {"axes gather separately",
         {{scroll(30, 30), {}}, {scroll(23, -30), {up(1)}}, {scroll(0, 53), {tilt(-1)}}}},
        {"both axes in one call", {{scroll(-53, -53), {up(-1), tilt(1)}}}},
        {"a wild amount scrolls a hundred notches and forgets the rest",
         {{scroll(std::numeric_limits<std::int32_t>::min(), 0), {up(-100)}},
          {scroll(52, 0), {}},
          {scroll(1, 0), {up(1)}}}},
    };
    for (const WheelCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingCalls calls;
        WinEventSink sink(calls);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            // Only the record is cleared between steps; the sink keeps its pending pixels, which
            // is what the steps examine.
            calls.calls.clear();
            // Pixels that are merely gathered still count as a success, although nothing is sent.
            EXPECT_TRUE(sink.post(c.steps[i].event));
            std::vector<std::vector<Recorded>> expected;
            if (!c.steps[i].inputs.empty()) expected.push_back(c.steps[i].inputs);
            EXPECT_EQ(calls.calls, expected);
        }
    }
}

// Input aimed at a window of higher integrity is dropped by Windows; the sink, and with it the
// input permission, says so until input goes through again. The permission itself stands
// throughout, so "Allow" never waits for one.
// Each UTF-16 code unit goes down and up as a Unicode input, with no virtual key.
TEST(WinEventSinkTest, TextGoesAsUtf16CodeUnits) {
    // The code unit travels in the scan field, where KEYEVENTF_UNICODE makes Windows look for it.
    const auto unit = [](WORD code, bool press) {
        const DWORD flags = KEYEVENTF_UNICODE | (press ? 0 : KEYEVENTF_KEYUP);
        return Recorded{INPUT_KEYBOARD, 0, 0, 0, flags, code, 0};
    };
    // Each unit is released before the next is pressed, even inside a surrogate pair: U+1F600
    // gives D83D down, D83D up, DE00 down, DE00 up.
    const auto tapped = [&](std::initializer_list<WORD> codes) {
        std::vector<Recorded> inputs;
        for (WORD code : codes) {
            inputs.push_back(unit(code, true));
            inputs.push_back(unit(code, false));
        }
        return inputs;
    };
    expectTranslations({
        {"ASCII and Latin-1", typed(U"a\u00DF"), tapped({0x61, 0xDF})},
        {"the basic plane's last", typed(U"\u2713\uFFFD"), tapped({0x2713, 0xFFFD})},
        {"surrogate pairs", typed(U"\U0001F600\U00010000\U0010FFFF"),
         tapped({0xD83D, 0xDE00, 0xD800, 0xDC00, 0xDBFF, 0xDFFF})},
    });
}

TEST(WinEventSinkTest, ReportsInputThatWindowsDropped) {
    const std::vector<std::pair<std::string, SyntheticEvent>> cases{
        {"move", moved({1, 2})},
        {"button", mouse(EventKind::ButtonDown, {1, 2}, PhysicalButton::Left)},
        {"key", key(EventKind::KeyDown, keyNamed("KeyA").value())},
        {"wheel", scroll(-53, 53)},
        {"text", typed(U"ab")},
    };
    for (const auto& [name, event] : cases) {
        SCOPED_TRACE(name);
        RecordingCalls calls;
        WinEventSink sink(calls);
        WinInputPermission permission(sink);
        // Nothing goes in, as when Windows drops the input. The same sink then gets the event
        // again with the full count, to show that one success clears the blocked state.
        calls.inserted = 0;
        EXPECT_FALSE(sink.post(event));
        EXPECT_TRUE(sink.lastInputBlocked());
        EXPECT_EQ(permission.inputBlocked(), InputBlock::ElevatedWindow);
        EXPECT_TRUE(permission.isGranted());
        EXPECT_FALSE(permission.refusal());
        EXPECT_FALSE(permission.hasSettings());
        calls.inserted.reset();
        EXPECT_TRUE(sink.post(event));
        EXPECT_FALSE(sink.lastInputBlocked());
        EXPECT_EQ(permission.inputBlocked(), std::nullopt);
        EXPECT_TRUE(permission.isGranted());
    }
    RecordingCalls calls;
    WinEventSink sink(calls);
    // The scroll makes two inputs, one per axis, and only one goes in: a partial success must be
    // reported as blocked too.
    calls.inserted = 1;
    EXPECT_FALSE(sink.post(scroll(-53, 53)));
    EXPECT_TRUE(sink.lastInputBlocked());
}

}  // namespace
}  // namespace vornik
