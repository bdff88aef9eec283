/*
 * Feeds input events to an Injector and compares what it posts to a fake sink, and the keys,
 * buttons and modifiers it reports as held, with exact expectations. The fixture joins the
 * injector to fake displays, a fake sink and a fake clock, which the tests change directly between
 * calls. A test handles some events and then takes the posted ones, which empties the sink, so
 * each comparison covers just what came since the last take. Time moves when a test advances the
 * clock, which makes click series and the typing budget repeatable.
 */
#include "core/input/injector.h"

#include <algorithm>
#include <limits>
#include <string>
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

// value() throws when the key table lacks the name. That happens here before main, so a renamed
// key stops the whole test program and not a single test.
const KeyId keyA = keyNamed("KeyA").value();
const KeyId shiftLeft = keyNamed("ShiftLeft").value();
const KeyId shiftRight = keyNamed("ShiftRight").value();
const KeyId capsLock = keyNamed("CapsLock").value();
const KeyId controlLeft = keyNamed("ControlLeft").value();
const KeyId altLeft = keyNamed("AltLeft").value();
const KeyId altRight = keyNamed("AltRight").value();
const KeyId metaLeft = keyNamed("MetaLeft").value();
const Modifiers shift = holding({Modifier::Shift});

// Positions are fractions of the selected display, not points: on the default 1440x900 display,
// 0.5 becomes 719.5 and 449.5.
input::Move moveTo(double x, double y) {
    return {{x, y}};
}
// `b` is the browser's button number, in which 1 is the middle button and 2 the right one. Without
// a position the event lands on the display's top left corner.
input::Button press(std::int64_t b, double x = 0, double y = 0) {
    return {true, b, {x, y}};
}
input::Button release(std::int64_t b, double x = 0, double y = 0) {
    return {false, b, {x, y}};
}
input::Key keyPress(KeyId key) {
    return {key, true};
}
input::Key keyRelease(KeyId key) {
    return {key, false};
}
// Expects a text event with everything else at its default, so one posted with a modifier mask
// does not match.
SyntheticEvent typed(std::u32string text) {
    SyntheticEvent e;
    e.kind = EventKind::Text;
    e.text = std::move(text);
    return e;
}

class InjectorTest : public ::testing::Test {
  protected:
    InjectorTest() : injector(displays, sink, clock) {}

    void handle(const InputEvent& event) { injector.handle(event); }

    // Makes `bounds` the selected display: a picture that matches nothing selects the main one.
    void showOn(Rect bounds) {
        displays.main = bounds;
        // The display given to the constructor needs no such call: tests that stay on the default
        // display never select one.
        injector.selectDisplay(0, 0);
    }

    // The events posted since the last call.
    std::vector<SyntheticEvent> take() { return std::exchange(sink.events, {}); }

    // Fills in the rectangle before the injector is constructed, so that it has a display from its
    // first event on.
    static FakeDisplays mainOnly(Rect main) {
        FakeDisplays d;
        d.main = main;
        return d;
    }

    // The three fakes must stay declared above the injector. Members are constructed in this order
    // and destroyed in reverse, so the injector finds them complete at both ends of its life.
    FakeDisplays displays = mainOnly({0, 0, 1440, 900});
    FakeEventSink sink;
    FakeClock clock;
    Injector injector;
};

// A move names one button even when several are held: left wins over right, and right over the
// rest. The others, also numbers no pointer has such as -4, drag as the middle button.
TEST_F(InjectorTest, MoveTypeFollowsHeldButtons) {
    struct Row {
        std::vector<std::int64_t> held;
        std::optional<PhysicalButton> dragging;
    };
    const Row rows[] = {
        {{}, std::nullopt},
        {{0}, PhysicalButton::Left},
        {{2}, PhysicalButton::Right},
        {{0, 2}, PhysicalButton::Left},
        {{1}, PhysicalButton::Middle},
        {{1, 2}, PhysicalButton::Right},
        {{3}, PhysicalButton::Middle},
        {{-4}, PhysicalButton::Middle},
    };
    for (const Row& row : rows) {
        // The order within `held` is the order of the presses; the button a move names depends on
        // which are held.
        for (std::int64_t b : row.held) handle(press(b));
        take();
        handle(moveTo(0.5, 0.5));
        EXPECT_EQ(take(), std::vector{mouse(EventKind::Move, {719.5, 449.5}, row.dragging)});
        // The releases go out where the move went.
        injector.releaseAll();
        for (const SyntheticEvent& e : take()) EXPECT_EQ(e.position, (Point{719.5, 449.5}));
    }
}

// The up takes the button out of the held set, so the move after it is a plain one again, while
// the move between down and up carries the left button.
TEST_F(InjectorTest, DragBetweenDownAndUp) {
    handle(press(0, 0.1, 0.1));
    handle(moveTo(0.2, 0.2));
    handle(release(0, 0.2, 0.2));
    handle(moveTo(0.3, 0.3));
    const auto events = take();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[1].kind, EventKind::Move);
    EXPECT_EQ(events[1].button, PhysicalButton::Left);
    EXPECT_EQ(events[2].kind, EventKind::ButtonUp);
    EXPECT_EQ(events[3].kind, EventKind::Move);
    EXPECT_EQ(events[3].button, std::nullopt);
    EXPECT_TRUE(injector.pressed().buttons().empty());
}

// A number no pointer has is still held and let go, with no button to post.
TEST_F(InjectorTest, ButtonsByTheBrowsersNumbers) {
    struct Row {
        std::int64_t b;
        std::optional<PhysicalButton> button;
    };
    constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t min = std::numeric_limits<std::int64_t>::min();
    const Row rows[] = {
        {0, PhysicalButton::Left},
        {2, PhysicalButton::Right},
        {1, PhysicalButton::Middle},
        {3, PhysicalButton::Back},
        {4, PhysicalButton::Forward},
        {5, std::nullopt},
        {-1, std::nullopt},
        {max, std::nullopt},
        {min, std::nullopt},
        // Not cut to 32 bits, where it would be the middle button.
        {(std::int64_t{1} << 32) + 1, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.b);
        clock.advance(10);  // every press starts a new series
        handle(press(row.b, 1, 1));
        EXPECT_EQ(injector.pressed().buttons(), std::set<std::int64_t>{row.b});
        handle(release(row.b, 1, 1));
        EXPECT_TRUE(injector.pressed().buttons().empty());
        // The up repeats the click count of its down. A number without a physical button still
        // posts both events, with the button left empty.
        EXPECT_EQ(take(), (std::vector{
                              mouse(EventKind::ButtonDown, {1439, 899}, row.button, 1),
                              mouse(EventKind::ButtonUp, {1439, 899}, row.button, 1),
                          }));
    }
}

// An absent position reads as the fraction (0,0), which is the corner of the selected display,
// here (1920,0), and not the origin of the whole desktop.
TEST_F(InjectorTest, DownWithoutPositionPressesTopLeft) {
    showOn({1920, 0, 2560, 1440});
    handle(press(0));
    EXPECT_EQ(take(),
              std::vector{mouse(EventKind::ButtonDown, {1920, 0}, PhysicalButton::Left, 1)});
}

// A button may have gone down before the injector knew of it, so an unmatched up is passed on,
// with a click count of 1.
TEST_F(InjectorTest, UpOfAButtonNotHeldIsPosted) {
    handle(release(2));
    EXPECT_EQ(take(), std::vector{mouse(EventKind::ButtonUp, {0, 0}, PhysicalButton::Right, 1)});
}

// An event without a click count shows as -1, which no real count equals, so a missing count
// cannot pass for a present one. Ups are listed as well as downs.
std::vector<std::int64_t> clickCounts(const std::vector<SyntheticEvent>& events) {
    std::vector<std::int64_t> states;
    for (const SyntheticEvent& e : events) states.push_back(e.clickCount.value_or(-1));
    return states;
}

// Presses are 0.1 + 0.1 = 0.2 seconds apart, within the fake clock's default interval of 0.5. Each
// release repeats the count of its press.
TEST_F(InjectorTest, QuickPressesAtOneSpotCountUp) {
    for (int i = 0; i < 3; ++i) {
        handle(press(0, 0.5, 0.5));
        clock.advance(0.1);
        handle(release(0, 0.5, 0.5));
        clock.advance(0.1);
    }
    EXPECT_EQ(clickCounts(take()), (std::vector<std::int64_t>{1, 1, 2, 2, 3, 3}));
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
    // Both limits are exclusive: 4.9 points or 0.49 seconds continue the series, 5 points or 0.5
    // seconds start a new one. Distance is taken on each axis alone: 4.9 on both is about 6.9
    // along the diagonal and still counts as the same spot.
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
        // Ends the series of the row before, so that the first press of this row counts as 1.
        clock.advance(100);
        handle(press(0, 0.1, 0.1));
        handle(release(0, 0.1, 0.1));
        clock.advance(row.wait);
        handle(press(row.b, row.x / 1000, row.y / 1000));
        EXPECT_EQ(clickCounts(take()), (std::vector<std::int64_t>{1, 1, row.expected}));
        // Lets the second button go, or it would still be held in the next row.
        handle(release(row.b));
        take();
    }
}

// With the interval of 0.5 in force at the first press, a gap of 0.7 would start again at 1. The
// second press gets 2 because the 1.0 set in between is read then.
TEST_F(InjectorTest, IntervalIsReadAtEveryPress) {
    handle(press(0));
    clock.advance(0.7);
    clock.interval = 1.0;
    handle(press(0));
    EXPECT_EQ(clickCounts(take()), (std::vector<std::int64_t>{1, 2}));
}

// No time passes and the pointer stays put, so the change of button alone starts the new series.
TEST_F(InjectorTest, RightPressThenLeftPressStartsAtOne) {
    handle(press(2));
    handle(release(2));
    handle(press(0));
    EXPECT_EQ(clickCounts(take()), (std::vector<std::int64_t>{1, 1, 1}));
}

TEST_F(InjectorTest, WheelRoundsAndNegates) {
    struct Row {
        input::Wheel wheel;
        std::int32_t vertical;
        std::int32_t horizontal;
    };
    constexpr std::int32_t max = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t min = std::numeric_limits<std::int32_t>::min();
    // The wheel is given as dx, dy, but the expected values stand vertical first. Halves round
    // away from zero: dy 2.5 gives -3 and -0.5 gives 1. Results beyond 32 bits stop at the limits,
    // so dy 1e12 gives min, and NaN gives 0.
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
    // A release made by releaseAll carries no click count, unlike one that comes in as an event.
    EXPECT_EQ(take(),
              std::vector{mouse(EventKind::ButtonUp, {719.5, 449.5}, PhysicalButton::Left)});
}

// The mask changes before the key's own event is posted: the down of Shift already carries it and
// the up no longer does. The wheel's dy of 1 is negated to -1 and carries the mask too.
TEST_F(InjectorTest, ModifierMaskRidesOnLaterEvents) {
    handle(keyPress(shiftLeft));
    handle(keyPress(keyA));
    handle(press(0));
    handle(input::Wheel{0, 1});
    handle(keyRelease(shiftLeft));
    handle(keyRelease(keyA));
    auto wheel = scroll(-1, 0);
    wheel.modifiers = shift;
    EXPECT_EQ(take(), (std::vector{
                          key(EventKind::KeyDown, shiftLeft, shift),
                          key(EventKind::KeyDown, keyA, shift),
                          mouse(EventKind::ButtonDown, {0, 0}, PhysicalButton::Left, 1, shift),
                          wheel,
                          key(EventKind::KeyUp, shiftLeft),
                          key(EventKind::KeyUp, keyA),
                      }));
    EXPECT_EQ(injector.pressed().keys(), std::set<KeyId>{});
}

// The mask has one bit for Shift, not one for each key. The first up clears it although the right
// Shift is still among the held keys, so the mask cannot be worked out from keys().
TEST_F(InjectorTest, ReleasingEitherShiftClearsTheMask) {
    handle(keyPress(shiftLeft));
    handle(keyPress(shiftRight));
    handle(keyRelease(shiftLeft));
    handle(keyPress(keyA));
    EXPECT_EQ(take(), (std::vector{
                          key(EventKind::KeyDown, shiftLeft, shift),
                          key(EventKind::KeyDown, shiftRight, shift),
                          key(EventKind::KeyUp, shiftLeft),
                          key(EventKind::KeyDown, keyA),
                      }));
    EXPECT_EQ(injector.pressed().keys(), (std::set<KeyId>{shiftRight, keyA}));
    EXPECT_EQ(injector.pressed().modifiers(), Modifiers{});
}

// Right Alt sets the same modifier as left Alt would, and an up takes away just its own modifier.
TEST_F(InjectorTest, ModifiersCombine) {
    handle(keyPress(controlLeft));
    handle(keyPress(altRight));
    handle(keyPress(metaLeft));
    EXPECT_EQ(injector.pressed().modifiers(),
              holding({Modifier::Control, Modifier::Alt, Modifier::Meta}));
    handle(keyRelease(metaLeft));
    EXPECT_EQ(injector.pressed().modifiers(), holding({Modifier::Control, Modifier::Alt}));
}

// Auto-repeat arrives as further downs, and these are passed on. The held keys are a set, so the
// first up already empties it, and the second is posted all the same.
TEST_F(InjectorTest, RepeatedKeyEventsAreEachPosted) {
    handle(keyPress(keyA));
    handle(keyPress(keyA));
    handle(keyRelease(keyA));
    handle(keyRelease(keyA));
    EXPECT_EQ(take(), (std::vector{
                          key(EventKind::KeyDown, keyA),
                          key(EventKind::KeyDown, keyA),
                          key(EventKind::KeyUp, keyA),
                          key(EventKind::KeyUp, keyA),
                      }));
    EXPECT_TRUE(injector.pressed().keys().empty());
}

// Caps Lock is held and released like a letter and adds nothing to the modifier mask.
TEST_F(InjectorTest, CapsLockIsAnOrdinaryKey) {
    handle(keyPress(capsLock));
    EXPECT_EQ(take(), std::vector{key(EventKind::KeyDown, capsLock)});
    EXPECT_EQ(injector.pressed().modifiers(), Modifiers{});
    EXPECT_EQ(injector.pressed().keys(), std::set<KeyId>{capsLock});
}

// Held keys, buttons, modifiers and the click series follow the incoming events, not the success
// of posting. Otherwise a refused down would leave the state behind what the technician is really
// holding.
TEST_F(InjectorTest, StateStandsWhenThePlatformCannotCreateEvents) {
    sink.accept = false;
    handle(keyPress(shiftLeft));
    handle(press(0, 1, 1));
    EXPECT_EQ(injector.pressed().modifiers(), shift);
    EXPECT_EQ(injector.pressed().keys(), std::set<KeyId>{shiftLeft});
    EXPECT_EQ(injector.pressed().buttons(), std::set<std::int64_t>{0});
    sink.accept = true;
    take();
    // The press that was not posted still counts: the next one is its double click.
    handle(press(0, 1, 1));
    EXPECT_EQ(take(), std::vector{mouse(EventKind::ButtonDown, {1439, 899}, PhysicalButton::Left, 2,
                                        shift)});
}

// Ordinary keys go up first, while the modifiers are still held, so the up of KeyA carries Shift.
// The modifier keys follow, and the buttons come last, with an empty mask.
TEST_F(InjectorTest, ReleaseAllOrder) {
    handle(keyPress(shiftLeft));
    handle(keyPress(keyA));
    handle(press(0, 0.5, 0.5));
    take();
    injector.releaseAll();
    EXPECT_EQ(take(), (std::vector{
                          key(EventKind::KeyUp, keyA, shift),
                          key(EventKind::KeyUp, shiftLeft),
                          mouse(EventKind::ButtonUp, {719.5, 449.5}, PhysicalButton::Left),
                      }));
    EXPECT_TRUE(injector.pressed().holdsNothing());
    // The click series survives: a quick press at the same spot is the second click.
    handle(press(0, 0.5, 0.5));
    EXPECT_EQ(clickCounts(take()), std::vector<std::int64_t>{2});
}

// Back and forward are let go as themselves, not as the middle button.
TEST_F(InjectorTest, ReleaseAllButtonsWithoutClickState) {
    handle(press(2));
    handle(press(3));
    handle(moveTo(1, 1));
    take();
    injector.releaseAll();
    // Both buttons went down at the top left, but their ups go out at the last position, which the
    // move set. They come in the order of their numbers, 2 before 3.
    EXPECT_EQ(take(), (std::vector{
                          mouse(EventKind::ButtonUp, {1439, 899}, PhysicalButton::Right),
                          mouse(EventKind::ButtonUp, {1439, 899}, PhysicalButton::Back),
                      }));
}

TEST_F(InjectorTest, ReleaseAllWithNothingHeld) {
    injector.releaseAll();
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(injector.pressed().modifiers(), Modifiers{});
}

// A refused release is forgotten and not kept for a later attempt: after this call the state is
// empty whatever the sink answered.
TEST_F(InjectorTest, ReleaseAllClearsEvenWhenEventsFail) {
    handle(keyPress(altLeft));
    handle(press(1));
    sink.accept = false;
    injector.releaseAll();
    EXPECT_TRUE(injector.pressed().holdsNothing());
}

TEST_F(InjectorTest, TypesRunsOfCharactersAndNewlineAndTabByTheirKeys) {
    const KeyId enter = keyNamed("Enter").value();
    const KeyId tab = keyNamed("Tab").value();
    // Newline and tab cut the text into runs, and each run is one event. The text ends in a
    // newline, so the last run is empty and posts nothing. The key presses made for typing do not
    // enter the held state.
    handle(input::Text{U"ab\n\tc\U0001F600\n"});
    EXPECT_EQ(take(), (std::vector{
                          typed(U"ab"),
                          key(EventKind::KeyDown, enter),
                          key(EventKind::KeyUp, enter),
                          key(EventKind::KeyDown, tab),
                          key(EventKind::KeyUp, tab),
                          typed(U"c\U0001F600"),
                          key(EventKind::KeyDown, enter),
                          key(EventKind::KeyUp, enter),
                      }));
    EXPECT_TRUE(injector.pressed().holdsNothing());
}

// Held Ctrl would make a typed "x" the shortcut Ctrl+X: the modifier keys go up around the text
// and down again after it, and the technician still holds them.
TEST_F(InjectorTest, HeldModifierKeysAreLiftedAroundText) {
    handle(keyPress(controlLeft));
    handle(keyPress(shiftLeft));
    handle(keyPress(keyA));
    take();
    // Modifier keys are lifted in the order of their KeyId, and the test works that order out
    // instead of assuming it. std::minmax returns references, which is fine for these constants
    // but would dangle with temporaries.
    const auto [first, second] = std::minmax(controlLeft, shiftLeft);
    const Modifiers ofFirst = first == shiftLeft ? shift : holding({Modifier::Control});
    const Modifiers ofSecond = second == shiftLeft ? shift : holding({Modifier::Control});
    const Modifiers both = holding({Modifier::Control, Modifier::Shift});
    handle(input::Text{U"x\n"});
    const KeyId enter = keyNamed("Enter").value();
    // If Control sorts first, its up still carries Shift and the up of Shift carries nothing.
    // After the text, the down of Control carries Control and the down of Shift carries both.
    // Enter falls inside the lifted stretch, so it is not sent as a shortcut either.
    EXPECT_EQ(take(), (std::vector{
                          key(EventKind::KeyUp, first, ofSecond),
                          key(EventKind::KeyUp, second),
                          typed(U"x"),
                          key(EventKind::KeyDown, enter),
                          key(EventKind::KeyUp, enter),
                          key(EventKind::KeyDown, first, ofFirst),
                          key(EventKind::KeyDown, second, both),
                      }));
    // KeyA is no modifier, so it stays down throughout, and its later up carries the restored
    // mask.
    EXPECT_EQ(injector.pressed().keys(), (std::set<KeyId>{controlLeft, shiftLeft, keyA}));
    handle(keyRelease(keyA));
    EXPECT_EQ(take(), std::vector{key(EventKind::KeyUp, keyA, both)});
}

TEST_F(InjectorTest, TextBeyondTheTypingBudgetIsDroppedWhole) {
    const auto text = [](std::size_t n) { return input::Text{std::u32string(n, U'x')}; };
    // Adds up the characters in text events and empties the sink, so a text that was dropped
    // counts as 0.
    const auto typedCount = [this] {
        std::size_t count = 0;
        for (const SyntheticEvent& e : take()) count += e.text.size();
        return count;
    };
    handle(text(TypingBudget::burst));
    EXPECT_EQ(typedCount(), TypingBudget::burst);
    handle(text(1));
    EXPECT_EQ(typedCount(), 0u);
    // Half a second gives back fifty characters: fifty-one do not fit and are not cut.
    clock.advance(0.5);
    handle(text(51));
    EXPECT_EQ(typedCount(), 0u);
    // The refused fifty-one took nothing from the budget, so the fifty regained are still there.
    handle(text(50));
    EXPECT_EQ(typedCount(), 50u);
    // A clock that goes back gives nothing back; the budget never grows past one burst.
    clock.advance(-100);
    handle(text(1));
    EXPECT_EQ(typedCount(), 0u);
    clock.advance(3600);
    // The budget is full again but holds one burst at most, so a longer text is refused however
    // long the wait. The refusal costs nothing, and exactly one burst then fits.
    handle(text(TypingBudget::burst + 1));
    EXPECT_EQ(typedCount(), 0u);
    handle(text(TypingBudget::burst));
    EXPECT_EQ(typedCount(), TypingBudget::burst);
}

TEST_F(InjectorTest, ReleaseAllRestoresTypingAfterTheReleases) {
    handle(keyPress(keyA));
    take();
    // The check runs inside each post, which proves the order: typing is restored after the last
    // release and not before it. The single event expected below shows that the check did run.
    sink.onPost = [this](const SyntheticEvent&) { EXPECT_EQ(sink.typingRestored, 0); };
    injector.releaseAll();
    EXPECT_EQ(take().size(), 1u);
    EXPECT_EQ(sink.typingRestored, 1);
}

}  // namespace
}  // namespace vornik
