/*
 * Sends JSON input events to an injector and compares what it posts, and the state it keeps, with
 * exact expectations. Events go in through handle(), the injector posts them to a fake sink, and
 * take() hands over what has gathered and empties the sink, so a check covers the steps since the
 * last take(). Time moves through clock.advance(), which makes click series exact. Several tests
 * also read or set the injector's own fields, such as heldButtons, bounds and last, so renaming or
 * retyping those fields breaks the tests too.
 */
#include "input/injector.h"

#include <limits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "fakes/fake_clock.h"
#include "fakes/fake_displays.h"
#include "fakes/fake_event_sink.h"
#include "fakes/synthetic_events.h"
#include "input/key_codes.h"

namespace vornik {
namespace {

using nlohmann::json;

// These match the key table: the A key has code 0, so a zero code is a real key and cannot stand
// for "no key".
constexpr std::uint16_t keyA = 0;
constexpr std::uint16_t shiftLeft = 56;
constexpr std::uint16_t shiftRight = 60;
constexpr std::uint16_t capsLock = 57;

class InjectorTest : public ::testing::Test {
  protected:
    // The injector is declared after the three fakes it is given, so they are built before it and
    // destroyed after it. Moving it above them would hand it objects that do not exist yet.
    InjectorTest() : injector(displays, sink, clock) {}

    // Parses the text first. Without this overload a string literal would convert to a JSON string
    // value rather than to the object it spells. Malformed text throws and fails the test.
    void handle(const char* event) { injector.handle(json::parse(event)); }
    void handle(const json& event) { injector.handle(event); }

    // The events posted since the last call.
    std::vector<SyntheticEvent> take() { return std::exchange(sink.events, {}); }

    static FakeDisplays mainOnly(Rect main) {
        FakeDisplays d;
        d.main = main;
        return d;
    }

    // A position is a fraction of the width or height less one: 0.5 gives 0.5 * 1439 = 719.5
    // across and 0.5 * 899 = 449.5 down, and 1 gives the last point, (1439, 899).
    FakeDisplays displays = mainOnly({0, 0, 1440, 900});
    FakeEventSink sink;
    FakeClock clock;
    Injector injector;
};

// With several buttons held, the left one decides the drag type, then the right one, then whatever
// else is held. So {0, 2} drags left and {1, 2} drags right, while 1 or even -4 alone is an
// "other" drag with the center button.
TEST_F(InjectorTest, MoveTypeFollowsHeldButtons) {
    struct Row {
        std::set<std::int64_t> held;
        EventType type;
        MouseButton button;
    };
    const Row rows[] = {
        {{}, EventType::MouseMoved, MouseButton::Left},
        {{0}, EventType::LeftMouseDragged, MouseButton::Left},
        {{2}, EventType::RightMouseDragged, MouseButton::Right},
        {{0, 2}, EventType::LeftMouseDragged, MouseButton::Left},
        {{1}, EventType::OtherMouseDragged, MouseButton::Center},
        {{1, 2}, EventType::RightMouseDragged, MouseButton::Right},
        {{-4}, EventType::OtherMouseDragged, MouseButton::Center},
    };
    for (const Row& row : rows) {
        // Set directly rather than by presses, so that take() returns the move alone and no
        // earlier button events.
        injector.heldButtons = row.held;
        handle(R"({"t": "move", "x": 0.5, "y": 0.5})");
        EXPECT_EQ(take(), std::vector{mouse(row.type, {719.5, 449.5}, row.button)});
        EXPECT_EQ(injector.last, (Point{719.5, 449.5}));
    }
}

// A press turns the moves after it into drags, and the release must take the button out of
// heldButtons before the next move, or that move would still be a drag.
TEST_F(InjectorTest, DragBetweenDownAndUp) {
    handle(R"({"t": "down", "b": 0, "x": 0.1, "y": 0.1})");
    handle(R"({"t": "move", "x": 0.2, "y": 0.2})");
    handle(R"({"t": "up", "b": 0, "x": 0.2, "y": 0.2})");
    handle(R"({"t": "move", "x": 0.3, "y": 0.3})");
    const auto events = take();
    // Stops the test here on a wrong count, since the lines below index into the vector.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[1].type, EventType::LeftMouseDragged);
    EXPECT_EQ(events[2].type, EventType::LeftMouseUp);
    EXPECT_EQ(events[3].type, EventType::MouseMoved);
    EXPECT_TRUE(injector.heldButtons.empty());
}

// The button number is cut towards zero and clamped to 64 bits: 2.7 acts as 2, -1.5 as -1, and
// 1e300 becomes the largest value. A string is not a number and counts as 0, the left button. The
// number travels on the event for "other" buttons, while left and right leave it empty because
// their event type already tells them apart.
TEST_F(InjectorTest, ButtonTypesAndNumbers) {
    struct Row {
        const char* b;
        EventType press;
        EventType release;
        MouseButton button;
        std::optional<std::int64_t> number;
        std::int64_t held;
    };
    const Row rows[] = {
        {"0", EventType::LeftMouseDown, EventType::LeftMouseUp, MouseButton::Left, std::nullopt, 0},
        {"2", EventType::RightMouseDown, EventType::RightMouseUp, MouseButton::Right, std::nullopt,
         2},
        {"2.7", EventType::RightMouseDown, EventType::RightMouseUp, MouseButton::Right,
         std::nullopt, 2},
        {"1", EventType::OtherMouseDown, EventType::OtherMouseUp, MouseButton::Center, 1, 1},
        {"3", EventType::OtherMouseDown, EventType::OtherMouseUp, MouseButton::Center, 3, 3},
        {"4", EventType::OtherMouseDown, EventType::OtherMouseUp, MouseButton::Center, 4, 4},
        {"-1.5", EventType::OtherMouseDown, EventType::OtherMouseUp, MouseButton::Center, -1, -1},
        {"1e300", EventType::OtherMouseDown, EventType::OtherMouseUp, MouseButton::Center,
         std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max()},
        {"\"2\"", EventType::LeftMouseDown, EventType::LeftMouseUp, MouseButton::Left, std::nullopt,
         0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.b);
        clock.advance(10);  // every press starts a new series
        const std::string b = row.b;
        handle(json::parse(R"({"t": "down", "x": 1, "y": 1, "b": )" + b + "}"));
        // Press and release must reduce the number in the same way, or the release would miss the
        // stored entry and leave the button held.
        EXPECT_EQ(injector.heldButtons, std::set<std::int64_t>{row.held});
        handle(json::parse(R"({"t": "up", "x": 1, "y": 1, "b": )" + b + "}"));
        EXPECT_TRUE(injector.heldButtons.empty());
        EXPECT_EQ(take(), (std::vector{
                              mouse(row.press, {1439, 899}, row.button, 1, row.number),
                              mouse(row.release, {1439, 899}, row.button, 1, row.number),
                          }));
    }
}

// Missing coordinates count as 0, which is the top left corner of the chosen bounds, here (1920,
// 0), and not the origin of the whole desktop.
TEST_F(InjectorTest, DownWithoutPositionPressesTopLeft) {
    injector.bounds = {1920, 0, 2560, 1440};
    handle(R"({"t": "down"})");
    EXPECT_EQ(take(),
              std::vector{mouse(EventType::LeftMouseDown, {1920, 0}, MouseButton::Left, 1)});
}

// A release is passed on even when no press was seen, with a click state of 1 although no series
// has begun.
TEST_F(InjectorTest, UpOfAButtonNotHeldIsPosted) {
    handle(R"({"t": "up", "b": 2})");
    EXPECT_EQ(take(), std::vector{mouse(EventType::RightMouseUp, {0, 0}, MouseButton::Right, 1)});
}

// An event without a click state shows up as -1, a value the tests here do not expect, so a
// missing state cannot pass for a count.
std::vector<std::int64_t> clickStates(const std::vector<SyntheticEvent>& events) {
    std::vector<std::int64_t> states;
    for (const SyntheticEvent& e : events) states.push_back(e.clickState.value_or(-1));
    return states;
}

// Presses come 0.2 seconds apart and raise the count, and each release repeats the count of its
// press, hence the pairs 1, 1, 2, 2, 3, 3.
TEST_F(InjectorTest, QuickPressesAtOneSpotCountUp) {
    for (int i = 0; i < 3; ++i) {
        handle(R"({"t": "down", "b": 0, "x": 0.5, "y": 0.5})");
        clock.advance(0.1);
        handle(R"({"t": "up", "b": 0, "x": 0.5, "y": 0.5})");
        clock.advance(0.1);
    }
    EXPECT_EQ(clickStates(take()), (std::vector<std::int64_t>{1, 1, 2, 2, 3, 3}));
}

// Each row: a first press of button 0 at (100,100), then the second press after `wait`.
TEST_F(InjectorTest, SeriesStartsAgain) {
    // Both limits are exclusive. The distance is judged on each axis by itself: 4.9 points off on
    // both axes is almost 7 points in a straight line and still continues the series, while 5
    // points on one axis starts a new one. In the same way 0.49 seconds continues it and exactly
    // 0.5 does not.
    struct Row {
        const char* what;
        double wait;
        double x;
        double y;
        std::int64_t b;
        std::int64_t expected;
    };
    const Row rows[] = {
        {"same spot, quick", 0.2, 100, 100, 0, 2},
        {"4.9 points away on both axes", 0.2, 104.9, 95.1, 0, 2},
        {"5 points to the right", 0.2, 105, 100, 0, 1},
        {"5 points up", 0.2, 100, 95, 0, 1},
        {"another button", 0.2, 100, 100, 2, 1},
        {"just inside the interval", 0.49, 100, 100, 0, 2},
        {"exactly the interval", 0.5, 100, 100, 0, 1},
        {"after the interval", 3, 100, 100, 0, 1},
    };
    // The width less one is 1000, so dividing a row's coordinate by 1000 gives the fraction that
    // lands on it: 104.9 becomes 0.1049 and then 104.9 again.
    injector.bounds = {0, 0, 1001, 1001};  // a fraction of 0.1 is 100 points
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Puts the rows far apart in time, so that the first press of a row never continues the
        // series of the row before.
        clock.advance(100);
        handle(R"({"t": "down", "b": 0, "x": 0.1, "y": 0.1})");
        handle(R"({"t": "up", "b": 0, "x": 0.1, "y": 0.1})");
        // No time passes between the first press and its release, so the wait is also the time
        // from press to press.
        clock.advance(row.wait);
        handle(json{{"t", "down"}, {"b", row.b}, {"x", row.x / 1000}, {"y", row.y / 1000}});
        EXPECT_EQ(clickStates(take()), (std::vector<std::int64_t>{1, 1, row.expected}));
        // Lets go of the second button and drops that event, so the next row begins with nothing
        // held and an empty sink.
        handle(json{{"t", "up"}, {"b", row.b}});
        take();
    }
}

// A gap of 0.7 seconds is too long for the default interval but fits the new one of 1.0, so a
// count of 2 shows that the injector does not keep an earlier value.
TEST_F(InjectorTest, IntervalIsReadAtEveryPress) {
    handle(R"({"t": "down", "b": 0})");
    clock.advance(0.7);
    clock.interval = 1.0;
    handle(R"({"t": "down", "b": 0})");
    EXPECT_EQ(clickStates(take()), (std::vector<std::int64_t>{1, 2}));
}

// No time passes and the spot is the same, so the change of button alone starts the count again.
TEST_F(InjectorTest, RightPressThenLeftPressStartsAtOne) {
    handle(R"({"t": "down", "b": 2})");
    handle(R"({"t": "up", "b": 2})");
    handle(R"({"t": "down", "b": 0})");
    EXPECT_EQ(clickStates(take()), (std::vector<std::int64_t>{1, 1, 1}));
}

TEST_F(InjectorTest, WheelRoundsAndNegates) {
    struct Row {
        const char* event;
        std::int32_t vertical;
        std::int32_t horizontal;
    };
    constexpr std::int32_t max = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t min = std::numeric_limits<std::int32_t>::min();
    const Row rows[] = {
        {R"({"t": "wheel", "dx": 0, "dy": 2.5})", -3, 0},
        {R"({"t": "wheel", "dy": -2.5})", 3, 0},
        {R"({"t": "wheel", "dy": -0.5})", 1, 0},
        {R"({"t": "wheel", "dy": 0.49, "dx": -0.49})", 0, 0},
        {R"({"t": "wheel", "dx": 120, "dy": -53})", 53, -120},
        {R"({"t": "wheel"})", 0, 0},
        {R"({"t": "wheel", "dx": "5", "dy": true})", 0, 0},
        {R"({"t": "wheel", "dy": 1e12, "dx": -1e12})", min, max},
        {R"({"t": "wheel", "dy": -2147483648, "dx": 2147483648})", max, min},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.event);
        handle(row.event);
        EXPECT_EQ(take(), std::vector{scroll(row.vertical, row.horizontal)});
    }
    // Scrolling leaves the remembered pointer position alone.
    EXPECT_EQ(injector.last, (Point{0, 0}));
}

// The mask changes before the modifier's own event is posted: pressing Shift already carries it
// and releasing Shift no longer does. The A key goes up after Shift, so its release carries no
// mask although its press did.
TEST_F(InjectorTest, ModifierMaskRidesOnLaterEvents) {
    handle(R"({"t": "key", "code": "ShiftLeft", "down": true})");
    handle(R"({"t": "key", "code": "KeyA", "down": true})");
    handle(R"({"t": "down", "b": 0})");
    handle(R"({"t": "wheel", "dy": 1})");
    handle(R"({"t": "key", "code": "ShiftLeft", "down": false})");
    handle(R"({"t": "key", "code": "KeyA", "down": false})");
    auto wheel = scroll(-1, 0);
    wheel.flags = flagMaskShift;
    EXPECT_EQ(take(), (std::vector{
                          key(EventType::FlagsChanged, shiftLeft, true, flagMaskShift),
                          key(EventType::KeyDown, keyA, true, flagMaskShift),
                          mouse(EventType::LeftMouseDown, {0, 0}, MouseButton::Left, 1,
                                std::nullopt, flagMaskShift),
                          wheel,
                          key(EventType::FlagsChanged, shiftLeft, false, 0),
                          key(EventType::KeyUp, keyA, false, 0),
                      }));
    EXPECT_EQ(injector.heldKeys, std::set<std::uint16_t>{});
}

// Both Shift keys share one mask bit, and releasing one of them clears it whatever the other is
// doing. The held keys are tracked apart from the mask, so the right Shift stays in heldKeys and
// releaseAll() can still let it go.
TEST_F(InjectorTest, ReleasingEitherShiftClearsTheMask) {
    handle(R"({"t": "key", "code": "ShiftLeft", "down": true})");
    handle(R"({"t": "key", "code": "ShiftRight", "down": true})");
    handle(R"({"t": "key", "code": "ShiftLeft", "down": false})");
    handle(R"({"t": "key", "code": "KeyA", "down": true})");
    EXPECT_EQ(take(), (std::vector{
                          key(EventType::FlagsChanged, shiftLeft, true, flagMaskShift),
                          key(EventType::FlagsChanged, shiftRight, true, flagMaskShift),
                          key(EventType::FlagsChanged, shiftLeft, false, 0),
                          key(EventType::KeyDown, keyA, true, 0),
                      }));
    EXPECT_EQ(injector.heldKeys, (std::set<std::uint16_t>{shiftRight, keyA}));
    EXPECT_EQ(injector.flags, 0u);
}

TEST_F(InjectorTest, ModifiersCombine) {
    handle(R"({"t": "key", "code": "ControlLeft", "down": true})");
    handle(R"({"t": "key", "code": "AltRight", "down": true})");
    handle(R"({"t": "key", "code": "OSLeft", "down": true})");
    EXPECT_EQ(injector.flags, flagMaskControl | flagMaskAlternate | flagMaskCommand);
    // OSLeft and MetaLeft are two names of one key code, so a press under one name is ended by a
    // release under the other.
    handle(R"({"t": "key", "code": "MetaLeft", "down": false})");
    EXPECT_EQ(injector.flags, flagMaskControl | flagMaskAlternate);
}

// Only a JSON true is a press. A missing "down" or the string "true" counts as a release. Repeated
// presses and releases are posted each time, while heldKeys holds the key once.
TEST_F(InjectorTest, KeyWithoutDownReleases) {
    handle(R"({"t": "key", "code": "KeyA", "down": true})");
    handle(R"({"t": "key", "code": "KeyA", "down": true})");
    handle(R"({"t": "key", "code": "KeyA"})");
    handle(R"({"t": "key", "code": "KeyA", "down": "true"})");
    EXPECT_EQ(take(), (std::vector{
                          key(EventType::KeyDown, keyA, true),
                          key(EventType::KeyDown, keyA, true),
                          key(EventType::KeyUp, keyA, false),
                          key(EventType::KeyUp, keyA, false),
                      }));
    EXPECT_TRUE(injector.heldKeys.empty());
}

// Caps Lock has no entry among the modifier masks, so it posts KeyDown rather than FlagsChanged
// and leaves the flags at 0.
TEST_F(InjectorTest, CapsLockIsAnOrdinaryKey) {
    handle(R"({"t": "key", "code": "CapsLock", "down": true})");
    EXPECT_EQ(take(), std::vector{key(EventType::KeyDown, capsLock, true)});
    EXPECT_EQ(injector.flags, 0u);
    EXPECT_EQ(injector.heldKeys, std::set<std::uint16_t>{capsLock});
}

TEST_F(InjectorTest, UnusableEventsChangeNothing) {
    const char* unusable[] = {
        R"({"t": "key", "code": "keya", "down": true})",
        R"({"t": "key", "code": "F21", "down": true})",
        R"({"t": "key", "down": true})",
        R"({"t": "key", "code": 0, "down": true})",
        R"({"t": "Move", "x": 1})",
        R"({"t": "DOWN", "b": 0})",
        R"({"t": "click"})",
        R"({"t": 1})",
        R"({"x": 0.5, "y": 0.5})",
        R"({})",
        R"([{"t": "move"}])",
        R"("move")",
        R"(null)",
    };
    // Starts from a held key, a set flag and a moved pointer, so that an unusable event which
    // reset the state would be noticed as well as one which added to it.
    handle(R"({"t": "key", "code": "ShiftLeft", "down": true})");
    handle(R"({"t": "move", "x": 0.5, "y": 0.5})");
    take();
    for (const char* event : unusable) {
        SCOPED_TRACE(event);
        handle(event);
        EXPECT_TRUE(take().empty());
        EXPECT_EQ(injector.heldKeys, std::set<std::uint16_t>{shiftLeft});
        EXPECT_EQ(injector.flags, flagMaskShift);
        EXPECT_EQ(injector.last, (Point{719.5, 449.5}));
    }
}

// The injector records keys, buttons, position and the last press whether or not the sink takes
// the event, so a later release still finds them.
TEST_F(InjectorTest, StateStandsWhenThePlatformCannotCreateEvents) {
    sink.accept = false;
    handle(R"({"t": "key", "code": "ShiftLeft", "down": true})");
    handle(R"({"t": "down", "b": 0, "x": 1, "y": 1})");
    EXPECT_EQ(injector.flags, flagMaskShift);
    EXPECT_EQ(injector.heldKeys, std::set<std::uint16_t>{shiftLeft});
    EXPECT_EQ(injector.heldButtons, std::set<std::int64_t>{0});
    EXPECT_EQ(injector.last, (Point{1439, 899}));
    ASSERT_TRUE(injector.lastDown.has_value());
}

// The A key goes up while Shift is still in force, so its release carries the mask, then Shift
// goes up, then the buttons at the last known position. The releases of the buttons carry no click
// state. The position and the click series outlive the call.
TEST_F(InjectorTest, ReleaseAllOrder) {
    handle(R"({"t": "key", "code": "ShiftLeft", "down": true})");
    handle(R"({"t": "key", "code": "KeyA", "down": true})");
    handle(R"({"t": "down", "b": 0, "x": 0.5, "y": 0.5})");
    const auto lastDown = injector.lastDown;
    take();
    injector.releaseAll();
    EXPECT_EQ(take(), (std::vector{
                          key(EventType::KeyUp, keyA, false, flagMaskShift),
                          key(EventType::FlagsChanged, shiftLeft, false, 0),
                          mouse(EventType::LeftMouseUp, {719.5, 449.5}, MouseButton::Left),
                      }));
    EXPECT_TRUE(injector.heldKeys.empty());
    EXPECT_TRUE(injector.heldButtons.empty());
    EXPECT_EQ(injector.flags, 0u);
    EXPECT_EQ(injector.last, (Point{719.5, 449.5}));
    EXPECT_EQ(injector.clickCount, 1);
    ASSERT_TRUE(injector.lastDown.has_value());
    EXPECT_EQ(injector.lastDown->time, lastDown->time);
}

// Back and forward keep their number so the right button is let go.
TEST_F(InjectorTest, ReleaseAllButtonsWithoutClickState) {
    handle(R"({"t": "down", "b": 2})");
    handle(R"({"t": "down", "b": 3})");
    // Moves away from the place of the presses, to show that the releases use the latest position.
    handle(R"({"t": "move", "x": 1, "y": 1})");
    take();
    injector.releaseAll();
    EXPECT_EQ(take(),
              (std::vector{
                  mouse(EventType::RightMouseUp, {1439, 899}, MouseButton::Right),
                  mouse(EventType::OtherMouseUp, {1439, 899}, MouseButton::Center, std::nullopt, 3),
              }));
}

TEST_F(InjectorTest, ReleaseAllWithNothingHeld) {
    injector.releaseAll();
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(injector.flags, 0u);
}

// The held state is emptied even though no release could be posted, so a second call would have
// nothing left to retry.
TEST_F(InjectorTest, ReleaseAllClearsEvenWhenEventsFail) {
    handle(R"({"t": "key", "code": "AltLeft", "down": true})");
    handle(R"({"t": "down", "b": 1})");
    sink.accept = false;
    injector.releaseAll();
    EXPECT_TRUE(injector.heldKeys.empty());
    EXPECT_TRUE(injector.heldButtons.empty());
    EXPECT_EQ(injector.flags, 0u);
}

}  // namespace
}  // namespace vornik
