#include "core/input/injector.h"

#include <limits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "fakes/fake_clock.h"
#include "fakes/fake_displays.h"
#include "fakes/fake_event_sink.h"
#include "fakes/synthetic_events.h"
#include "core/input/key_codes.h"

namespace vornik {
namespace {

constexpr std::uint16_t keyA = 0;
constexpr std::uint16_t shiftLeft = 56;
constexpr std::uint16_t shiftRight = 60;
constexpr std::uint16_t capsLock = 57;
constexpr std::uint16_t controlLeft = 59;
constexpr std::uint16_t altLeft = 58;
constexpr std::uint16_t altRight = 61;
constexpr std::uint16_t commandLeft = 55;

input::Move moveTo(double x, double y) {
    return {{x, y}};
}
input::Button press(std::int64_t b, double x = 0, double y = 0) {
    return {true, b, {x, y}};
}
input::Button release(std::int64_t b, double x = 0, double y = 0) {
    return {false, b, {x, y}};
}
input::Key keyPress(std::uint16_t code) {
    return {code, true};
}
input::Key keyRelease(std::uint16_t code) {
    return {code, false};
}

class InjectorTest : public ::testing::Test {
  protected:
    InjectorTest() : injector(displays, sink, clock) {}

    void handle(const InputEvent& event) { injector.handle(event); }

    // Makes `bounds` the selected display: a picture that matches nothing selects the main one.
    void showOn(Rect bounds) {
        displays.main = bounds;
        injector.selectDisplay(0, 0);
    }

    // The events posted since the last call.
    std::vector<SyntheticEvent> take() { return std::exchange(sink.events, {}); }

    static FakeDisplays mainOnly(Rect main) {
        FakeDisplays d;
        d.main = main;
        return d;
    }

    FakeDisplays displays = mainOnly({0, 0, 1440, 900});
    FakeEventSink sink;
    FakeClock clock;
    Injector injector;
};

TEST_F(InjectorTest, MoveTypeFollowsHeldButtons) {
    struct Row {
        std::vector<std::int64_t> held;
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
        for (std::int64_t b : row.held) handle(press(b));
        take();
        handle(moveTo(0.5, 0.5));
        EXPECT_EQ(take(), std::vector{mouse(row.type, {719.5, 449.5}, row.button)});
        // The releases go out where the move went.
        injector.releaseAll();
        for (const SyntheticEvent& e : take()) EXPECT_EQ(e.position, (Point{719.5, 449.5}));
    }
}

TEST_F(InjectorTest, DragBetweenDownAndUp) {
    handle(press(0, 0.1, 0.1));
    handle(moveTo(0.2, 0.2));
    handle(release(0, 0.2, 0.2));
    handle(moveTo(0.3, 0.3));
    const auto events = take();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[1].type, EventType::LeftMouseDragged);
    EXPECT_EQ(events[2].type, EventType::LeftMouseUp);
    EXPECT_EQ(events[3].type, EventType::MouseMoved);
    EXPECT_TRUE(injector.held().buttons().empty());
}

TEST_F(InjectorTest, ButtonTypesAndNumbers) {
    struct Row {
        std::int64_t b;
        EventType press;
        EventType release;
        MouseButton button;
        std::optional<std::int64_t> number;
    };
    constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
    const Row rows[] = {
        {0, EventType::LeftMouseDown, EventType::LeftMouseUp, MouseButton::Left, std::nullopt},
        {2, EventType::RightMouseDown, EventType::RightMouseUp, MouseButton::Right, std::nullopt},
        {1, EventType::OtherMouseDown, EventType::OtherMouseUp, MouseButton::Center, 1},
        {3, EventType::OtherMouseDown, EventType::OtherMouseUp, MouseButton::Center, 3},
        {4, EventType::OtherMouseDown, EventType::OtherMouseUp, MouseButton::Center, 4},
        {-1, EventType::OtherMouseDown, EventType::OtherMouseUp, MouseButton::Center, -1},
        {max, EventType::OtherMouseDown, EventType::OtherMouseUp, MouseButton::Center, max},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.b);
        clock.advance(10);  // every press starts a new series
        handle(press(row.b, 1, 1));
        EXPECT_EQ(injector.held().buttons(), std::set<std::int64_t>{row.b});
        handle(release(row.b, 1, 1));
        EXPECT_TRUE(injector.held().buttons().empty());
        EXPECT_EQ(take(), (std::vector{
                              mouse(row.press, {1439, 899}, row.button, 1, row.number),
                              mouse(row.release, {1439, 899}, row.button, 1, row.number),
                          }));
    }
}

TEST_F(InjectorTest, DownWithoutPositionPressesTopLeft) {
    showOn({1920, 0, 2560, 1440});
    handle(press(0));
    EXPECT_EQ(take(),
              std::vector{mouse(EventType::LeftMouseDown, {1920, 0}, MouseButton::Left, 1)});
}

TEST_F(InjectorTest, UpOfAButtonNotHeldIsPosted) {
    handle(release(2));
    EXPECT_EQ(take(), std::vector{mouse(EventType::RightMouseUp, {0, 0}, MouseButton::Right, 1)});
}

std::vector<std::int64_t> clickStates(const std::vector<SyntheticEvent>& events) {
    std::vector<std::int64_t> states;
    for (const SyntheticEvent& e : events) states.push_back(e.clickState.value_or(-1));
    return states;
}

TEST_F(InjectorTest, QuickPressesAtOneSpotCountUp) {
    for (int i = 0; i < 3; ++i) {
        handle(press(0, 0.5, 0.5));
        clock.advance(0.1);
        handle(release(0, 0.5, 0.5));
        clock.advance(0.1);
    }
    EXPECT_EQ(clickStates(take()), (std::vector<std::int64_t>{1, 1, 2, 2, 3, 3}));
}

// Each row: a first press of button 0 at (100,100), then the second press after `wait`.
TEST_F(InjectorTest, SeriesStartsAgain) {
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
    showOn({0, 0, 1001, 1001});  // a fraction of 0.1 is 100 points
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        clock.advance(100);
        handle(press(0, 0.1, 0.1));
        handle(release(0, 0.1, 0.1));
        clock.advance(row.wait);
        handle(press(row.b, row.x / 1000, row.y / 1000));
        EXPECT_EQ(clickStates(take()), (std::vector<std::int64_t>{1, 1, row.expected}));
        handle(release(row.b));
        take();
    }
}

TEST_F(InjectorTest, IntervalIsReadAtEveryPress) {
    handle(press(0));
    clock.advance(0.7);
    clock.interval = 1.0;
    handle(press(0));
    EXPECT_EQ(clickStates(take()), (std::vector<std::int64_t>{1, 2}));
}

TEST_F(InjectorTest, RightPressThenLeftPressStartsAtOne) {
    handle(press(2));
    handle(release(2));
    handle(press(0));
    EXPECT_EQ(clickStates(take()), (std::vector<std::int64_t>{1, 1, 1}));
}

TEST_F(InjectorTest, WheelRoundsAndNegates) {
    struct Row {
        input::Wheel wheel;
        std::int32_t vertical;
        std::int32_t horizontal;
    };
    constexpr std::int32_t max = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t min = std::numeric_limits<std::int32_t>::min();
    const Row rows[] = {
        {{0, 2.5}, -3, 0},
        {{0, -2.5}, 3, 0},
        {{0, -0.5}, 1, 0},
        {{-0.49, 0.49}, 0, 0},
        {{120, -53}, 53, -120},
        {{}, 0, 0},
        {{-1e12, 1e12}, min, max},
        {{2147483648, -2147483648}, max, min},
        {{std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()},
         0,
         0},
    };
    // A wheel acts where the pointer is: the button held here is let go where it went down.
    handle(press(0, 0.5, 0.5));
    take();
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.wheel.dx << ", " << row.wheel.dy);
        handle(row.wheel);
        EXPECT_EQ(take(), std::vector{scroll(row.vertical, row.horizontal)});
    }
    injector.releaseAll();
    EXPECT_EQ(take(),
              std::vector{mouse(EventType::LeftMouseUp, {719.5, 449.5}, MouseButton::Left)});
}

TEST_F(InjectorTest, ModifierMaskRidesOnLaterEvents) {
    handle(keyPress(shiftLeft));
    handle(keyPress(keyA));
    handle(press(0));
    handle(input::Wheel{0, 1});
    handle(keyRelease(shiftLeft));
    handle(keyRelease(keyA));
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
    EXPECT_EQ(injector.held().keys(), std::set<std::uint16_t>{});
}

TEST_F(InjectorTest, ReleasingEitherShiftClearsTheMask) {
    handle(keyPress(shiftLeft));
    handle(keyPress(shiftRight));
    handle(keyRelease(shiftLeft));
    handle(keyPress(keyA));
    EXPECT_EQ(take(), (std::vector{
                          key(EventType::FlagsChanged, shiftLeft, true, flagMaskShift),
                          key(EventType::FlagsChanged, shiftRight, true, flagMaskShift),
                          key(EventType::FlagsChanged, shiftLeft, false, 0),
                          key(EventType::KeyDown, keyA, true, 0),
                      }));
    EXPECT_EQ(injector.held().keys(), (std::set<std::uint16_t>{shiftRight, keyA}));
    EXPECT_EQ(injector.held().flags(), 0u);
}

TEST_F(InjectorTest, ModifiersCombine) {
    handle(keyPress(controlLeft));
    handle(keyPress(altRight));
    handle(keyPress(commandLeft));
    EXPECT_EQ(injector.held().flags(), flagMaskControl | flagMaskAlternate | flagMaskCommand);
    handle(keyRelease(commandLeft));
    EXPECT_EQ(injector.held().flags(), flagMaskControl | flagMaskAlternate);
}

TEST_F(InjectorTest, RepeatedKeyEventsAreEachPosted) {
    handle(keyPress(keyA));
    handle(keyPress(keyA));
    handle(keyRelease(keyA));
    handle(keyRelease(keyA));
    EXPECT_EQ(take(), (std::vector{
                          key(EventType::KeyDown, keyA, true),
                          key(EventType::KeyDown, keyA, true),
                          key(EventType::KeyUp, keyA, false),
                          key(EventType::KeyUp, keyA, false),
                      }));
    EXPECT_TRUE(injector.held().keys().empty());
}

TEST_F(InjectorTest, CapsLockIsAnOrdinaryKey) {
    handle(keyPress(capsLock));
    EXPECT_EQ(take(), std::vector{key(EventType::KeyDown, capsLock, true)});
    EXPECT_EQ(injector.held().flags(), 0u);
    EXPECT_EQ(injector.held().keys(), std::set<std::uint16_t>{capsLock});
}

TEST_F(InjectorTest, StateStandsWhenThePlatformCannotCreateEvents) {
    sink.accept = false;
    handle(keyPress(shiftLeft));
    handle(press(0, 1, 1));
    EXPECT_EQ(injector.held().flags(), flagMaskShift);
    EXPECT_EQ(injector.held().keys(), std::set<std::uint16_t>{shiftLeft});
    EXPECT_EQ(injector.held().buttons(), std::set<std::int64_t>{0});
    sink.accept = true;
    take();
    // The press that was not posted still counts: the next one is its double click.
    handle(press(0, 1, 1));
    EXPECT_EQ(take(), std::vector{mouse(EventType::LeftMouseDown, {1439, 899}, MouseButton::Left, 2,
                                        std::nullopt, flagMaskShift)});
}

TEST_F(InjectorTest, ReleaseAllOrder) {
    handle(keyPress(shiftLeft));
    handle(keyPress(keyA));
    handle(press(0, 0.5, 0.5));
    take();
    injector.releaseAll();
    EXPECT_EQ(take(), (std::vector{
                          key(EventType::KeyUp, keyA, false, flagMaskShift),
                          key(EventType::FlagsChanged, shiftLeft, false, 0),
                          mouse(EventType::LeftMouseUp, {719.5, 449.5}, MouseButton::Left),
                      }));
    EXPECT_TRUE(injector.held().holdsNothing());
    // The click series survives: a quick press at the same spot is the second click.
    handle(press(0, 0.5, 0.5));
    EXPECT_EQ(clickStates(take()), std::vector<std::int64_t>{2});
}

// Back and forward keep their number so the right button is let go.
TEST_F(InjectorTest, ReleaseAllButtonsWithoutClickState) {
    handle(press(2));
    handle(press(3));
    handle(moveTo(1, 1));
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
    EXPECT_EQ(injector.held().flags(), 0u);
}

TEST_F(InjectorTest, ReleaseAllClearsEvenWhenEventsFail) {
    handle(keyPress(altLeft));
    handle(press(1));
    sink.accept = false;
    injector.releaseAll();
    EXPECT_TRUE(injector.held().holdsNothing());
}

}  // namespace
}  // namespace vornik
