/*
 * Posts platform-neutral events to the macOS sink and compares the CoreGraphics calls it makes, as
 * text, with the expected ones. A Recording stands in for the system: it numbers the objects it
 * creates, can refuse to create them, and collects faults. It is declared before the sink because
 * the sink creates its event source on construction and releases it on destruction. Many tests
 * therefore put the sink in an inner block and check the release after it. clearCalls() drops the
 * recorded calls but not the counts of created objects.
 */
#include "adapters/mac/mac_event_sink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/input/key_codes.h"
#include "fakes/synthetic_events.h"
#include "mac_standin/recording.h"

namespace vornik {
namespace {

using standin::Recording;
using Calls = std::vector<std::string>;

const Modifiers shift = holding({Modifier::Shift});
const Modifiers command = holding({Modifier::Meta});

// Takes the event by value, so the changed copy is returned and the caller's event stays as it
// was.
SyntheticEvent withModifiers(SyntheticEvent e, Modifiers modifiers) {
    e.modifiers = modifiers;
    return e;
}

// A kind outside the enumerators the sink handles, for the path where it has nothing to create.
SyntheticEvent unknownKind() {
    SyntheticEvent e;
    e.kind = static_cast<EventKind>(99);
    return e;
}

// The key whose virtual key code is `code`.
KeyId macKey(std::uint16_t code) {
    // The code must be in the table: for an unknown one the search ends past the last row and the
    // id names no key. Where two names share a code, the first row is taken. The index has to fit
    // in 8 bits.
    const auto row = std::ranges::find(keyRows, code, &KeyRow::mac);
    return KeyId{static_cast<std::uint8_t>(row - keyRows.begin())};
}

// The calls that finish every created event.
Calls postAndRelease(Calls calls, const std::string& flags) {
    // The order matters: flags set after posting would come too late, and releasing before posting
    // would hand over a dead event. The name event1 fits just the first event that a recording
    // creates.
    calls.push_back("CGEventSetFlags(event1, " + flags + ")");
    calls.push_back("CGEventPost(0, event1)");
    calls.push_back("CFRelease(event1)");
    return calls;
}

struct Posting {
    std::string name;
    SyntheticEvent event;
    Calls calls;  // after the sink's construction
};

// A move with a button is a drag and gets another type than a plain move. Presses and releases
// with a click count store it in field 1, and buttons other than left and right also store their
// number in field 3. Modifier keys are created as key events and then retyped, while Caps Lock
// stays a plain key.
TEST(MacEventSink, TurnsEachEventIntoItsCallsAndReleasesWhatItCreated) {
    const std::vector<Posting> cases = {
        {"move", mouse(EventKind::Move, {10.5, 20}, std::nullopt),
         postAndRelease({"CGEventCreateMouseEvent(source1, 5, (10.5, 20), 0) -> event1"}, "0x0")},
        {"move on a display left of the main one",
         mouse(EventKind::Move, {-1280, 300.25}, std::nullopt),
         postAndRelease({"CGEventCreateMouseEvent(source1, 5, (-1280, 300.25), 0) -> event1"},
                        "0x0")},
        {"left drag with shift",
         withModifiers(mouse(EventKind::Move, {1, 2}, PhysicalButton::Left), shift),
         postAndRelease({"CGEventCreateMouseEvent(source1, 6, (1, 2), 0) -> event1"}, "0x20000")},
        {"right drag", mouse(EventKind::Move, {3, 4}, PhysicalButton::Right),
         postAndRelease({"CGEventCreateMouseEvent(source1, 7, (3, 4), 1) -> event1"}, "0x0")},
        {"left down, second click", mouse(EventKind::ButtonDown, {5, 6}, PhysicalButton::Left, 2),
         postAndRelease({"CGEventCreateMouseEvent(source1, 1, (5, 6), 0) -> event1",
                         "CGEventSetIntegerValueField(event1, 1, 2)"},
                        "0x0")},
        {"left up, second click", mouse(EventKind::ButtonUp, {5, 6}, PhysicalButton::Left, 2),
         postAndRelease({"CGEventCreateMouseEvent(source1, 2, (5, 6), 0) -> event1",
                         "CGEventSetIntegerValueField(event1, 1, 2)"},
                        "0x0")},
        {"right down with command",
         withModifiers(mouse(EventKind::ButtonDown, {7, 8}, PhysicalButton::Right, 1), command),
         postAndRelease({"CGEventCreateMouseEvent(source1, 3, (7, 8), 1) -> event1",
                         "CGEventSetIntegerValueField(event1, 1, 1)"},
                        "0x100000")},
        {"right up", mouse(EventKind::ButtonUp, {7, 8}, PhysicalButton::Right, 1),
         postAndRelease({"CGEventCreateMouseEvent(source1, 4, (7, 8), 1) -> event1",
                         "CGEventSetIntegerValueField(event1, 1, 1)"},
                        "0x0")},
        {"middle down: CoreGraphics' 2",
         mouse(EventKind::ButtonDown, {9, 10}, PhysicalButton::Middle, 1),
         postAndRelease({"CGEventCreateMouseEvent(source1, 25, (9, 10), 2) -> event1",
                         "CGEventSetIntegerValueField(event1, 1, 1)",
                         "CGEventSetIntegerValueField(event1, 3, 2)"},
                        "0x0")},
        {"back up", mouse(EventKind::ButtonUp, {9, 10}, PhysicalButton::Back, 1),
         postAndRelease({"CGEventCreateMouseEvent(source1, 26, (9, 10), 3) -> event1",
                         "CGEventSetIntegerValueField(event1, 1, 1)",
                         "CGEventSetIntegerValueField(event1, 3, 3)"},
                        "0x0")},
        {"forward drag: a button number, no click state",
         mouse(EventKind::Move, {11, 12}, PhysicalButton::Forward),
         postAndRelease({"CGEventCreateMouseEvent(source1, 27, (11, 12), 4) -> event1",
                         "CGEventSetIntegerValueField(event1, 3, 4)"},
                        "0x0")},
        {"scroll: pixels, vertical then horizontal", scroll(-120, 30),
         postAndRelease({"CGEventCreateScrollWheelEvent2(source1, 0, 2, -120, 30, 0) -> event1"},
                        "0x0")},
        {"key down with shift", key(EventKind::KeyDown, macKey(0), shift),
         postAndRelease({"CGEventCreateKeyboardEvent(source1, 0, true) -> event1"}, "0x20000")},
        {"key up", key(EventKind::KeyUp, macKey(0x7E)),
         postAndRelease({"CGEventCreateKeyboardEvent(source1, 126, false) -> event1"}, "0x0")},
        {"shift pressed", key(EventKind::KeyDown, macKey(56), shift),
         postAndRelease({"CGEventCreateKeyboardEvent(source1, 56, true) -> event1",
                         "CGEventSetType(event1, 12)"},
                        "0x20000")},
        {"shift released", key(EventKind::KeyUp, macKey(56)),
         postAndRelease({"CGEventCreateKeyboardEvent(source1, 56, false) -> event1",
                         "CGEventSetType(event1, 12)"},
                        "0x0")},
        {"the other name of the left command key",
         key(EventKind::KeyDown, keyNamed("OSLeft").value(), command),
         postAndRelease({"CGEventCreateKeyboardEvent(source1, 55, true) -> event1",
                         "CGEventSetType(event1, 12)"},
                        "0x100000")},
        {"caps lock is no modifier", key(EventKind::KeyDown, macKey(57)),
         postAndRelease({"CGEventCreateKeyboardEvent(source1, 57, true) -> event1"}, "0x0")},
        {"every modifier at once",
         withModifiers(scroll(0, 0), holding({Modifier::Shift, Modifier::Control, Modifier::Alt,
                                              Modifier::Meta})),
         postAndRelease({"CGEventCreateScrollWheelEvent2(source1, 0, 2, 0, 0, 0) -> event1"},
                        "0x1e0000")},
    };
    for (const Posting& c : cases) {
        SCOPED_TRACE(c.name);
        Recording recording;
        {
            MacEventSink sink;
            // The source is created once, in the constructor, before any event is posted.
            EXPECT_EQ(recording.calls(), Calls{"CGEventSourceCreate(1) -> source1"});
            recording.clearCalls();
            EXPECT_TRUE(sink.post(c.event));
            EXPECT_EQ(recording.calls(), c.calls);
            recording.clearCalls();
        }
        // Leaving the block destroyed the sink, and the one call that remains is the release of
        // its source.
        EXPECT_EQ(recording.calls(), Calls{"CFRelease(source1)"});
        // One event must lead to one created object, with no spare one made and thrown away.
        EXPECT_EQ(recording.creations("event"), 1);
        EXPECT_EQ(recording.creations("source"), 1);
        EXPECT_EQ(recording.faults(), Calls{});
    }
}

// A press or release whose button is absent makes post() return false without creating an event,
// so nothing has to be released. With a known button the number appears twice, as an argument of
// the creation and in field 3.
TEST(MacEventSink, GivesMiddleBackAndForwardTheirNumbersAndDropsTheRest) {
    struct Case {
        std::string name;
        std::optional<PhysicalButton> button;
        std::optional<std::int64_t> cgNumber;  // absent: dropped
    };
    const std::vector<Case> cases = {
        {"middle", PhysicalButton::Middle, 2},
        {"back", PhysicalButton::Back, 3},
        {"forward", PhysicalButton::Forward, 4},
        {"a button no pointer has", std::nullopt, std::nullopt},
    };
    struct Kind {
        EventKind kind;
        int cgType;
    };
    for (const Kind kind : {Kind{EventKind::ButtonDown, 25}, Kind{EventKind::ButtonUp, 26},
                            Kind{EventKind::Move, 27}}) {
        for (const Case& c : cases) {
            // A move without a button is no drag.
            if (kind.kind == EventKind::Move && !c.button) continue;
            const std::string typeNumber = std::to_string(kind.cgType);
            SCOPED_TRACE("type " + typeNumber + ", " + c.name);
            Recording recording;
            MacEventSink sink;
            recording.clearCalls();
            // No click count is given here, so the expected calls have no line for field 1.
            const bool posted = sink.post(mouse(kind.kind, {9, 10}, c.button));
            EXPECT_EQ(posted, c.cgNumber.has_value());
            if (c.cgNumber) {
                const std::string n = std::to_string(*c.cgNumber);
                EXPECT_EQ(recording.calls(),
                          postAndRelease({"CGEventCreateMouseEvent(source1, " + typeNumber +
                                              ", (9, 10), " + n + ") -> event1",
                                          "CGEventSetIntegerValueField(event1, 3, " + n + ")"},
                                         "0x0"));
            } else {
                EXPECT_EQ(recording.calls(), Calls{});
            }
        }
    }
}

// The sink keeps its own record of the middle, back and forward buttons that are down, because a
// drag named Middle may belong to another of them. The one pressed first and still held gives the
// number: after forward and then back it is 4, and once forward is released it is 3. With none
// held it stays 2, and a drag that names Forward keeps its own number.
TEST(MacEventSink, AnOtherButtonDragCarriesTheNumberOfTheButtonHeld) {
    struct Case {
        std::string name;
        std::vector<SyntheticEvent> before;
        PhysicalButton dragging;  // as the core names it
        std::int64_t expected;    // CoreGraphics' number on the drag
    };
    const auto press = [](std::optional<PhysicalButton> button) {
        return mouse(EventKind::ButtonDown, {0, 0}, button, 1);
    };
    const auto release = [](std::optional<PhysicalButton> button) {
        return mouse(EventKind::ButtonUp, {0, 0}, button, 1);
    };
    constexpr auto middle = PhysicalButton::Middle;
    constexpr auto back = PhysicalButton::Back;
    constexpr auto forward = PhysicalButton::Forward;
    const std::vector<Case> cases = {
        {"middle held", {press(middle)}, middle, 2},
        {"back held", {press(back)}, middle, 3},
        {"forward held", {press(forward)}, middle, 4},
        {"none held: the middle one", {}, middle, 2},
        {"held and released", {press(back), release(back)}, middle, 2},
        {"two held: the first", {press(forward), press(back)}, middle, 4},
        {"the first released: the other",
         {press(forward), press(back), release(forward)},
         middle,
         3},
        {"a press that was dropped is not held", {press(std::nullopt)}, middle, 2},
        {"a drag by back or forward is its own", {press(back)}, forward, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recording recording;
        {
            MacEventSink sink;
            // These results are left unchecked, since one of the cases includes a press that the
            // sink drops.
            for (const SyntheticEvent& e : c.before) sink.post(e);
            recording.clearCalls();
            EXPECT_TRUE(sink.post(mouse(EventKind::Move, {5, 6}, c.dragging)));
        }
        // The earlier events have used up numbers, so the drag takes the current count. With
        // forward and back pressed and forward released, three events came before and the drag is
        // event4. A dropped press creates nothing, and there the drag is event1.
        const std::string event = "event" + std::to_string(recording.creations("event"));
        const std::string n = std::to_string(c.expected);
        // The sink is already destroyed here, so the list also ends with the release of its
        // source.
        EXPECT_EQ(recording.calls(),
                  (Calls{"CGEventCreateMouseEvent(source1, 27, (5, 6), " + n + ") -> " + event,
                         "CGEventSetIntegerValueField(" + event + ", 3, " + n + ")",
                         "CGEventSetFlags(" + event + ", 0x0)", "CGEventPost(0, " + event + ")",
                         "CFRelease(" + event + ")", "CFRelease(source1)"}));
        EXPECT_EQ(recording.faults(), Calls{});
    }
}

// After a failed creation no further call may follow: setting flags, posting or releasing would
// work on a null event. For a Shift key this also covers the change of type. A kind the sink does
// not know fails before it tries to create anything.
TEST(MacEventSink, PostsNothingWhenAnEventCannotBeCreated) {
    const std::vector<Posting> cases = {
        {"mouse",
         mouse(EventKind::ButtonDown, {5, 6}, PhysicalButton::Left, 1),
         {"CGEventCreateMouseEvent(source1, 1, (5, 6), 0) -> NULL"}},
        {"scroll",
         scroll(1, 2),
         {"CGEventCreateScrollWheelEvent2(source1, 0, 2, 1, 2, 0) -> NULL"}},
        {"key",
         key(EventKind::KeyDown, macKey(3)),
         {"CGEventCreateKeyboardEvent(source1, 3, true) -> NULL"}},
        {"flags changed: not retyped",
         key(EventKind::KeyDown, macKey(56)),
         {"CGEventCreateKeyboardEvent(source1, 56, true) -> NULL"}},
        {"a kind the sink does not know", unknownKind(), {}},
    };
    for (const Posting& c : cases) {
        SCOPED_TRACE(c.name);
        Recording recording;
        // Only the creation of events fails, so the sink still gets its source and source1 appears
        // in the expected calls.
        recording.eventCreationFails = true;
        {
            MacEventSink sink;
            recording.clearCalls();
            EXPECT_FALSE(sink.post(c.event));
            EXPECT_EQ(recording.calls(), c.calls);
        }
        EXPECT_EQ(recording.creations("event"), 0);
        EXPECT_EQ(recording.faults(), Calls{});
    }
}

// A missing source does not stop the sink: it passes NULL in its place, and events are created,
// flagged, posted and released as usual.
TEST(MacEventSink, WithoutASourceCreatesEventsWithNone) {
    Recording recording;
    recording.sourceCreationFails = true;
    {
        MacEventSink sink;
        EXPECT_EQ(recording.calls(), Calls{"CGEventSourceCreate(1) -> NULL"});
        recording.clearCalls();
        EXPECT_TRUE(sink.post(mouse(EventKind::Move, {1, 2}, std::nullopt)));
        EXPECT_TRUE(sink.post(scroll(0, -5)));
        EXPECT_TRUE(sink.post(key(EventKind::KeyDown, macKey(55), command)));
        EXPECT_EQ(
            recording.calls(),
            (Calls{"CGEventCreateMouseEvent(NULL, 5, (1, 2), 0) -> event1",
                   "CGEventSetFlags(event1, 0x0)", "CGEventPost(0, event1)", "CFRelease(event1)",
                   "CGEventCreateScrollWheelEvent2(NULL, 0, 2, 0, -5, 0) -> event2",
                   "CGEventSetFlags(event2, 0x0)", "CGEventPost(0, event2)", "CFRelease(event2)",
                   "CGEventCreateKeyboardEvent(NULL, 55, true) -> event3",
                   "CGEventSetType(event3, 12)", "CGEventSetFlags(event3, 0x100000)",
                   "CGEventPost(0, event3)", "CFRelease(event3)"}));
        // Clears the record inside the block, so that what is checked after it comes from the
        // sink's destructor alone.
        recording.clearCalls();
    }
    // Nothing to release: CFRelease must never see NULL.
    EXPECT_EQ(recording.calls(), Calls{});
    EXPECT_EQ(recording.faults(), Calls{});
}

// Each character goes down and up on its own, carrying its UTF-16 units and no modifier flags.
TEST(MacEventSink, TypesEachCharacterAsTheStringOfAKeyPressAndRelease) {
    Recording recording;
    {
        MacEventSink sink;
        recording.clearCalls();
        SyntheticEvent text;
        text.kind = EventKind::Text;
        // One character of plain ASCII, one that needs a single UTF-16 unit, and one beyond 0xFFFF
        // that needs two. For 0x1F600, taking off 0x10000 leaves 0xF600. Its upper ten bits, 0x3D,
        // give 0xD83D and its lower ten, 0x200, give 0xDE00.
        text.text = U"a\u2713\U0001F600";
        EXPECT_TRUE(sink.post(text));
        Calls expected;
        // Counts across both loops, because the recording numbers events in the order of creation:
        // three characters, each down and up, make event1 to event6.
        int event = 0;
        for (const char* units : {"1: 0x61", "1: 0x2713", "2: 0xd83d 0xde00"}) {
            for (const char* press : {"true", "false"}) {
                const std::string name = "event" + std::to_string(++event);
                // The key code is 0 for every character, and the text comes from the string
                // attached to the event. The release carries the same string as the press.
                expected.push_back(std::string("CGEventCreateKeyboardEvent(source1, 0, ") + press +
                                   ") -> " + name);
                expected.push_back("CGEventKeyboardSetUnicodeString(" + name + ", " + units + ")");
                expected.push_back("CGEventSetFlags(" + name + ", 0x0)");
                expected.push_back("CGEventPost(0, " + name + ")");
                expected.push_back("CFRelease(" + name + ")");
            }
        }
        EXPECT_EQ(recording.calls(), expected);
        // Without events nothing is typed, and that is told.
        recording.eventCreationFails = true;
        recording.clearCalls();
        text.text = U"b";
        EXPECT_FALSE(sink.post(text));
        // The release is still tried after the press could not be created, so two failed creations
        // are recorded for one character.
        EXPECT_EQ(recording.calls(), (Calls{"CGEventCreateKeyboardEvent(source1, 0, true) -> NULL",
                                           "CGEventCreateKeyboardEvent(source1, 0, false) -> NULL"}));
    }
    EXPECT_EQ(recording.faults(), Calls{});
}

// Three events in each of 50 rounds make 150 creations, and an equal number of releases shows that
// none is left over. The source is shared by all of them and released once.
TEST(MacEventSink, ReleasesEveryEventOfALongRunOnce) {
    Recording recording;
    {
        MacEventSink sink;
        for (int i = 0; i < 50; ++i) {
            EXPECT_TRUE(sink.post(mouse(EventKind::Move, {1.0 * i, 2}, std::nullopt)));
            EXPECT_TRUE(sink.post(key(EventKind::KeyDown, macKey(4))));
            EXPECT_TRUE(sink.post(key(EventKind::KeyUp, macKey(4))));
        }
    }
    EXPECT_EQ(recording.creations("event"), 150);
    EXPECT_EQ(recording.releases("event"), 150);
    EXPECT_EQ(recording.releases("source"), 1);
    // Equal totals alone could hide one event released twice and another not at all, so the
    // recording's faults are checked as well.
    EXPECT_EQ(recording.faults(), Calls{});
}

}  // namespace
}  // namespace vornik
