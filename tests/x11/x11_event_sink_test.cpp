/*
 * Checks the exact requests X11EventSink makes for each synthetic event, without an X server. A
 * recorder takes the place of the XTest layer and logs its calls in order, and the tests compare
 * that log with lists built by small functions such as motion() and press(). The recorder can also
 * report failed sends or offer other spare keycodes. Simple translations get a new sink per event,
 * while the wheel and typing tests post several events to one sink, because leftover pixels and
 * lent keycodes last from one event to the next.
 */
#include "adapters/x11/x11_event_sink.h"
#include "fakes/synthetic_events.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "adapters/x11/xtest_requests.h"
#include "core/input/key_codes.h"

namespace vornik {
namespace {

// Flush, Spare and Map are logged beside the input itself, so a test also notices a missing flush,
// a needless search for spare keycodes or a mapping made too late.
enum class Kind { Motion, ButtonPress, ButtonRelease, KeyPress, KeyRelease, Flush, Spare, Map };

// Kinds with fewer arguments leave the rest at 0, so the defaulted comparison works for all of
// them.
struct Call {
    Kind kind;
    int first = 0;
    int second = 0;
    friend bool operator==(const Call&, const Call&) = default;
};

std::ostream& operator<<(std::ostream& out, const Call& call) {
    switch (call.kind) {
        case Kind::Motion:
            return out << "motion(" << call.first << ", " << call.second << ")";
        case Kind::ButtonPress:
            return out << "press(" << call.first << ")";
        case Kind::ButtonRelease:
            return out << "release(" << call.first << ")";
        case Kind::KeyPress:
            return out << "keyPress(" << call.first << ")";
        case Kind::KeyRelease:
            return out << "keyRelease(" << call.first << ")";
        case Kind::Flush:
            return out << "flush";
        case Kind::Spare:
            return out << "spare";
        case Kind::Map:
            // std::hex stays in force on the stream, so it is set back to decimal for whatever is
            // printed next.
            return out << "map(" << call.first << ", 0x" << std::hex << call.second << std::dec
                       << ")";
    }
    return out << "?";
}

Call motion(int x, int y) {
    return {Kind::Motion, x, y};
}
Call press(int button) {
    return {Kind::ButtonPress, button};
}
Call release(int button) {
    return {Kind::ButtonRelease, button};
}
Call keyPress(int keycode) {
    return {Kind::KeyPress, keycode};
}
Call keyRelease(int keycode) {
    return {Kind::KeyRelease, keycode};
}
Call flush() {
    return {Kind::Flush};
}
Call spare() {
    return {Kind::Spare};
}
// The cast keeps the value: the keysyms used here, up to 0x101F600, fit in an int.
Call map(int keycode, std::uint32_t keysym) {
    return {Kind::Map, keycode, static_cast<int>(keysym)};
}

// Logs a request even when it then reports failure, so the tests can see what the sink tried.
class RecordingXTestRequests final : public XTestRequests {
  public:
    bool fakeMotion(int x, int y) override {
        calls.push_back(motion(x, y));
        return sendable;
    }
    bool fakeButton(unsigned int button, bool down) override {
        calls.push_back(down ? press(static_cast<int>(button)) : release(static_cast<int>(button)));
        return sendable;
    }
    bool fakeKey(unsigned int keycode, bool down) override {
        const int code = static_cast<int>(keycode);
        calls.push_back(down ? keyPress(code) : keyRelease(code));
        return sendable;
    }
    // Qualified because inside the class the plain name finds this member, which hides the free
    // function that builds the Call.
    void flush() override { calls.push_back(vornik::flush()); }
    std::vector<unsigned int> keycodesWithoutKeysyms() override {
        calls.push_back(vornik::spare());
        return spareKeycodes;
    }
    void mapKeycode(unsigned int keycode, std::uint32_t keysym) override {
        calls.push_back(map(static_cast<int>(keycode), keysym));
    }

    std::vector<Call> calls;
    // Set to false, it makes motion, button and key requests return failure; flushing and mapping
    // have no result to change.
    bool sendable = true;
    // Just two, so that three different characters are enough to make the sink lend a keycode
    // again.
    std::vector<unsigned int> spareKeycodes{200, 201};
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
    std::vector<Call> calls;  // empty: the event is dropped
};

// An empty list of calls means two things at once: post() must return false, and nothing may have
// been requested, not even a flush.
void expectTranslations(const std::vector<Translation>& cases) {
    for (const Translation& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingXTestRequests calls;
        X11EventSink sink(calls);
        EXPECT_EQ(sink.post(c.event), !c.calls.empty());
        EXPECT_EQ(calls.calls, c.calls);
    }
}

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

TEST(X11EventSinkTest, MotionGoesToTheNearestRootPixel) {
    // Halves round away from zero: 20.5 becomes 21 and -0.5 becomes -1, while 3.49 becomes 3.
    // Coordinates in the X protocol are signed 16-bit numbers, so 70000 stops at 32767 and -1e12
    // at -32768. One NaN or infinite coordinate drops the whole event, even if the other is
    // usable. A drag makes the same request as a plain move.
    expectTranslations({
        {"moved", mouse(EventKind::Move, {10.4, 20.5}, std::nullopt), {motion(10, 21), flush()}},
        {"left drag",
         mouse(EventKind::Move, {-0.5, 3.49}, PhysicalButton::Left),
         {motion(-1, 3), flush()}},
        {"right drag",
         mouse(EventKind::Move, {1919.6, 0}, PhysicalButton::Right),
         {motion(1920, 0), flush()}},
        {"other drag",
         mouse(EventKind::Move, {4479, 1439}, PhysicalButton::Middle),
         {motion(4479, 1439), flush()}},
        {"beyond 16 bits clamps instead of wrapping",
         mouse(EventKind::Move, {70000, -1e12}, std::nullopt),
         {motion(32767, -32768), flush()}},
        {"NaN", mouse(EventKind::Move, {nan, 5}, std::nullopt), {}},
        {"infinite", mouse(EventKind::Move, {5, -inf}, PhysicalButton::Left), {}},
    });
}

TEST(X11EventSinkTest, ButtonsMoveThereThenUseTheMatchingXButton) {
    const Point at{100.2, 200.7};
    // The pointer goes to the rounded place first, so that the button acts there, and a single
    // flush sends both requests.
    const auto then = [](Call button) { return std::vector{motion(100, 201), button, flush()}; };
    // The last two cases expect no motion either: an event that can't be carried out must not move
    // the pointer.
    expectTranslations({
        {"left down", mouse(EventKind::ButtonDown, at, PhysicalButton::Left), then(press(1))},
        {"left up", mouse(EventKind::ButtonUp, at, PhysicalButton::Left), then(release(1))},
        {"right down", mouse(EventKind::ButtonDown, at, PhysicalButton::Right), then(press(3))},
        {"right up", mouse(EventKind::ButtonUp, at, PhysicalButton::Right), then(release(3))},
        {"middle", mouse(EventKind::ButtonDown, at, PhysicalButton::Middle), then(press(2))},
        {"middle up", mouse(EventKind::ButtonUp, at, PhysicalButton::Middle), then(release(2))},
        {"back", mouse(EventKind::ButtonDown, at, PhysicalButton::Back), then(press(8))},
        {"forward", mouse(EventKind::ButtonUp, at, PhysicalButton::Forward), then(release(9))},
        {"a button no pointer has", mouse(EventKind::ButtonDown, at, std::nullopt), {}},
        {"non-finite position", mouse(EventKind::ButtonDown, {nan, 0}, PhysicalButton::Left), {}},
    });
}

TEST(X11EventSinkTest, KeysUseTheEvdevKeycodePlusEight) {
    const KeyId keyA = keyNamed("KeyA").value();
    const KeyId arrowUp = keyNamed("ArrowUp").value();
    const KeyId shiftLeft = keyNamed("ShiftLeft").value();
    const KeyId metaLeft = keyNamed("MetaLeft").value();
    // Carries a valid key, so the kind is the only reason left for dropping it.
    SyntheticEvent unknownKind = key(EventKind::KeyDown, keyA);
    unknownKind.kind = static_cast<EventKind>(99);
    // KeyA is 30 in evdev, which gives 38. MetaLeft and OSLeft name the same key, 125, and so both
    // give 133.
    expectTranslations({
        {"KeyA down", key(EventKind::KeyDown, keyA), {keyPress(38), flush()}},
        {"KeyA up", key(EventKind::KeyUp, keyA), {keyRelease(38), flush()}},
        {"ArrowUp down", key(EventKind::KeyDown, arrowUp), {keyPress(111), flush()}},
        {"ShiftLeft pressed", key(EventKind::KeyDown, shiftLeft), {keyPress(50), flush()}},
        {"ShiftLeft released", key(EventKind::KeyUp, shiftLeft), {keyRelease(50), flush()}},
        {"MetaLeft pressed", key(EventKind::KeyDown, metaLeft), {keyPress(133), flush()}},
        {"OSLeft pressed",
         key(EventKind::KeyDown, keyNamed("OSLeft").value()),
         {keyPress(133), flush()}},
        {"a key outside the table", key(EventKind::KeyDown, KeyId{200}), {}},
        {"unknown event kind", unknownKind, {}},
    });
}

// An empty list here doesn't mean a dropped event: the pixels were taken in and post() returns
// true, but they don't make a full click yet.
struct WheelStep {
    SyntheticEvent event;
    std::vector<int> clicks;  // X buttons, each pressed and released, in order
};

struct WheelCase {
    std::string name;
    std::vector<WheelStep> steps;
};

std::vector<WheelStep> repeated(int times, std::int32_t vertical) {
    return std::vector<WheelStep>(static_cast<std::size_t>(times), {scroll(vertical, 0), {}});
}

// One flush follows all the clicks of an event. An event without a click makes no request, so
// there is nothing to flush.
std::vector<Call> clickCalls(const std::vector<int>& buttons) {
    std::vector<Call> calls;
    for (int button : buttons) {
        calls.push_back(press(button));
        calls.push_back(release(button));
    }
    if (!calls.empty()) calls.push_back(flush());
    return calls;
}

TEST(X11EventSinkTest, WheelPixelsBecomeClicksAndKeepTheRemainder) {
    // 53 deltas of 2 px down: a click once 54 px have gathered, the next at 106 px.
    std::vector<WheelStep> smallDeltas = repeated(53, -2);
    // Index 26 is the 27th delta: 27 × 2 = 54 pixels, one click with 1 left over. Another 26
    // deltas bring 1 + 52 = 53, the second click, at index 52.
    smallDeltas[26].clicks = {5};
    smallDeltas[52].clicks = {5};
    // 160 pixels are three clicks of 53 with 1 left; 51 more make 52, still no click, and the next
    // pixel completes one. After 52 up and 52 down the sum is 0, so it takes a full 53 down to
    // click. Vertical 30 + 23 makes a click while horizontal 30 - 30 returns to 0. The wild amount
    // stops at 100 clicks and keeps no remainder, or the 52 pixels after it would not start from
    // zero.
    const std::vector<WheelCase> cases{
        {"many small deltas scroll like one large one", smallDeltas},
        {"one click's worth up", {{scroll(53, 0), {4}}}},
        {"one click's worth down", {{scroll(-53, 0), {5}}}},
        {"a pixel short, then the last pixel", {{scroll(52, 0), {}}, {scroll(1, 0), {4}}}},
        {"several clicks at once keep the rest",
         {{scroll(160, 0), {4, 4, 4}}, {scroll(51, 0), {}}, {scroll(1, 0), {4}}}},
        {"scrolling back cancels pending pixels",
         {{scroll(52, 0), {}}, {scroll(-52, 0), {}}, {scroll(-1, 0), {}}, {scroll(-52, 0), {5}}}},
        {"horizontal: positive is left", {{scroll(0, 53), {6}}, {scroll(0, -106), {7, 7}}}},
        {"axes gather separately",
         {{scroll(30, 30), {}}, {scroll(23, -30), {4}}, {scroll(0, 53), {6}}}},
        {"both axes in one event", {{scroll(-53, -53), {5, 7}}}},
        {"a wild amount scrolls a hundred clicks and forgets the rest",
         {{scroll(std::numeric_limits<std::int32_t>::min(), 0), std::vector<int>(100, 5)},
          {scroll(52, 0), {}},
          {scroll(1, 0), {4}}}},
    };
    for (const WheelCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingXTestRequests calls;
        X11EventSink sink(calls);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            // Only the log is cleared between steps; the sink keeps its pixels, which is what the
            // steps test.
            calls.calls.clear();
            EXPECT_TRUE(sink.post(c.steps[i].event));
            EXPECT_EQ(calls.calls, clickCalls(c.steps[i].clicks));
        }
    }
}

// A failed send makes post() return false, but the sink still ends with a flush.
TEST(X11EventSinkTest, ReportsEventsXTestCouldNotSend) {
    const std::vector<std::pair<std::string, SyntheticEvent>> cases{
        {"motion", mouse(EventKind::Move, {1, 2}, std::nullopt)},
        {"button", mouse(EventKind::ButtonDown, {1, 2}, PhysicalButton::Left)},
        {"key", key(EventKind::KeyDown, keyNamed("KeyA").value())},
        {"wheel click", scroll(53, 0)},
        {"typed text", typed(U"x")},
    };
    for (const auto& [name, event] : cases) {
        SCOPED_TRACE(name);
        RecordingXTestRequests calls;
        calls.sendable = false;
        X11EventSink sink(calls);
        EXPECT_FALSE(sink.post(event));
        // Fatal, because back() on an empty list in the next line is undefined.
        ASSERT_FALSE(calls.calls.empty());
        EXPECT_EQ(calls.calls.back(), flush());
    }
}

// Characters from U+0020 to U+007E and from U+00A0 to U+00FF are their own keysyms. Others are the
// code point plus 0x1000000, so U+20AC gives 0x10020AC. U+00FF and U+0100 stand on either side of
// the change.
TEST(X11EventSinkTest, KeysymsOfCharacters) {
    const struct {
        char32_t character;
        std::uint32_t keysym;
    } rows[] = {
        {U' ', 0x20},          {U'a', 0x61},          {U'~', 0x7E},
        {U'\u00A0', 0xA0},     {U'\u00BD', 0xBD},     {U'\u00DF', 0xDF},
        {U'\u00FC', 0xFC},     {U'\u00FF', 0xFF},     {U'\u0100', 0x1000100},
        {U'\u20AC', 0x10020AC}, {U'\u2713', 0x1002713}, {U'\U0001F600', 0x101F600},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(static_cast<std::uint32_t>(row.character));
        EXPECT_EQ(keysymOf(row.character), row.keysym);
    }
}

// A keycode keeps its keysym while typing goes on, so that a client that reads the mapping
// late still reads the character's; every keycode of a run is mapped before its first key; the
// keycode used longest ago is lent again first.
TEST(X11EventSinkTest, TypesOnSpareKeycodesLentToTheCharacters) {
    RecordingXTestRequests calls;
    X11EventSink sink(calls);
    // Puts a press and a release per keycode after the given mappings, then one flush for the
    // whole run.
    const auto tapping = [](std::vector<Call> before, std::initializer_list<int> keycodes) {
        for (int keycode : keycodes) {
            before.push_back(keyPress(keycode));
            before.push_back(keyRelease(keycode));
        }
        before.push_back(flush());
        return before;
    };
    // The steps share one sink, so each depends on those before it. The first looks for spare
    // keycodes and lends 200 to x and 201 to the check mark; the second x needs no new mapping,
    // and neither does the next step. For z, 201 was used longest ago and is lent again. By the
    // last step 200 is the older one, so a gets 200 and b gets 201.
    const struct {
        std::u32string text;
        std::vector<Call> calls;
    } steps[] = {
        {U"x\u2713x", tapping({spare(), map(200, 'x'), map(201, 0x1002713)}, {200, 201, 200})},
        {U"x", tapping({}, {200})},
        {U"z", tapping({map(201, 'z')}, {201})},
        // Three characters on two keycodes: the third waits until the first two are typed.
        {U"abz", [&] {
             std::vector<Call> first = tapping({map(200, 'a'), map(201, 'b')}, {200, 201});
             const std::vector<Call> second = tapping({map(200, 'z')}, {200});
             // The first run is flushed before 200 is mapped to z, since remapping it earlier
             // would change the character that a's key stands for.
             first.insert(first.end(), second.begin(), second.end());
             return first;
         }()},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.text.size());
        calls.calls.clear();
        EXPECT_TRUE(sink.post(typed(step.text)));
        EXPECT_EQ(calls.calls, step.calls);
    }
    calls.calls.clear();
    sink.restoreTyping();
    // Keysym 0 empties a keycode again. Both lent keycodes are given back, followed by one flush.
    EXPECT_EQ(calls.calls, (std::vector{map(200, 0), map(201, 0), flush()}));
    // The spare keycodes are looked for again: the layout may have changed meanwhile.
    calls.calls.clear();
    // A different keycode from before, so the test fails if the sink goes on using 200 or 201 from
    // its first search.
    calls.spareKeycodes = {90};
    EXPECT_TRUE(sink.post(typed(U"x")));
    EXPECT_EQ(calls.calls, tapping({spare(), map(90, 'x')}, {90}));
}

TEST(X11EventSinkTest, GivesLentKeycodesBackWhenItGoes) {
    RecordingXTestRequests calls;
    {
        // The inner block ends the sink's life before the log is checked, so the calls seen are
        // those of its destructor. Only 200 is given back, as one character never needed 201.
        X11EventSink sink(calls);
        sink.post(typed(U"x"));
        calls.calls.clear();
    }
    EXPECT_EQ(calls.calls, (std::vector{map(200, 0), flush()}));
}

TEST(X11EventSinkTest, NothingToGiveBackAfterTypingNothing) {
    RecordingXTestRequests calls;
    {
        X11EventSink sink(calls);
        // Neither this call nor the destructor after it may send anything, not even a flush.
        sink.restoreTyping();
    }
    EXPECT_TRUE(calls.calls.empty());
}

TEST(X11EventSinkTest, CharacterIsDroppedWithoutASpareKeycode) {
    RecordingXTestRequests none;
    none.spareKeycodes = {};
    X11EventSink sink(none);
    EXPECT_FALSE(sink.post(typed(U"x")));
    // The sink looks for a keycode once and stops there: nothing is mapped, pressed or flushed.
    EXPECT_EQ(none.calls, std::vector{spare()});
}

}  // namespace
}  // namespace vornik
