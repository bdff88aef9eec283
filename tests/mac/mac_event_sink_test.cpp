#include "adapters/mac/mac_event_sink.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "fakes/synthetic_events.h"
#include "mac_standin/recording.h"

namespace vornik {
namespace {

using standin::Recording;
using Calls = std::vector<std::string>;

constexpr std::uint64_t shift = 0x20000;
constexpr std::uint64_t command = 0x100000;

SyntheticEvent withFlags(SyntheticEvent e, std::uint64_t flags) {
    e.flags = flags;
    return e;
}

SyntheticEvent unknownType() {
    SyntheticEvent e;
    e.type = static_cast<EventType>(99);
    return e;
}

// The calls that finish every created event.
Calls postAndRelease(Calls calls, const std::string& flags) {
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

TEST(MacEventSink, TurnsEachEventIntoItsCallsAndReleasesWhatItCreated) {
    const std::vector<Posting> cases = {
        {"move", mouse(EventType::MouseMoved, {10.5, 20}, MouseButton::Left),
         postAndRelease({"CGEventCreateMouseEvent(source1, 5, (10.5, 20), 0) -> event1"}, "0x0")},
        {"move on a display left of the main one",
         mouse(EventType::MouseMoved, {-1280, 300.25}, MouseButton::Left),
         postAndRelease({"CGEventCreateMouseEvent(source1, 5, (-1280, 300.25), 0) -> event1"},
                        "0x0")},
        {"left drag with shift",
         withFlags(mouse(EventType::LeftMouseDragged, {1, 2}, MouseButton::Left), shift),
         postAndRelease({"CGEventCreateMouseEvent(source1, 6, (1, 2), 0) -> event1"}, "0x20000")},
        {"right drag", mouse(EventType::RightMouseDragged, {3, 4}, MouseButton::Right),
         postAndRelease({"CGEventCreateMouseEvent(source1, 7, (3, 4), 1) -> event1"}, "0x0")},
        {"left down, second click", mouse(EventType::LeftMouseDown, {5, 6}, MouseButton::Left, 2),
         postAndRelease({"CGEventCreateMouseEvent(source1, 1, (5, 6), 0) -> event1",
                         "CGEventSetIntegerValueField(event1, 1, 2)"},
                        "0x0")},
        {"left up, second click", mouse(EventType::LeftMouseUp, {5, 6}, MouseButton::Left, 2),
         postAndRelease({"CGEventCreateMouseEvent(source1, 2, (5, 6), 0) -> event1",
                         "CGEventSetIntegerValueField(event1, 1, 2)"},
                        "0x0")},
        {"right down with command",
         withFlags(mouse(EventType::RightMouseDown, {7, 8}, MouseButton::Right, 1), command),
         postAndRelease({"CGEventCreateMouseEvent(source1, 3, (7, 8), 1) -> event1",
                         "CGEventSetIntegerValueField(event1, 1, 1)"},
                        "0x100000")},
        {"right up", mouse(EventType::RightMouseUp, {7, 8}, MouseButton::Right, 1),
         postAndRelease({"CGEventCreateMouseEvent(source1, 4, (7, 8), 1) -> event1",
                         "CGEventSetIntegerValueField(event1, 1, 1)"},
                        "0x0")},
        {"middle down: the browser's 1 is CoreGraphics' 2",
         mouse(EventType::OtherMouseDown, {9, 10}, MouseButton::Center, 1, 1),
         postAndRelease({"CGEventCreateMouseEvent(source1, 25, (9, 10), 2) -> event1",
                         "CGEventSetIntegerValueField(event1, 1, 1)",
                         "CGEventSetIntegerValueField(event1, 3, 2)"},
                        "0x0")},
        {"back up", mouse(EventType::OtherMouseUp, {9, 10}, MouseButton::Center, 1, 3),
         postAndRelease({"CGEventCreateMouseEvent(source1, 26, (9, 10), 3) -> event1",
                         "CGEventSetIntegerValueField(event1, 1, 1)",
                         "CGEventSetIntegerValueField(event1, 3, 3)"},
                        "0x0")},
        {"forward drag: a button number, no click state",
         mouse(EventType::OtherMouseDragged, {11, 12}, MouseButton::Center, {}, 4),
         postAndRelease({"CGEventCreateMouseEvent(source1, 27, (11, 12), 4) -> event1",
                         "CGEventSetIntegerValueField(event1, 3, 4)"},
                        "0x0")},
        {"scroll: pixels, vertical then horizontal", scroll(-120, 30),
         postAndRelease({"CGEventCreateScrollWheelEvent2(source1, 0, 2, -120, 30, 0) -> event1"},
                        "0x0")},
        {"key down with shift", key(EventType::KeyDown, 0, true, shift),
         postAndRelease({"CGEventCreateKeyboardEvent(source1, 0, true) -> event1"}, "0x20000")},
        {"key up: up whatever keyDown says", key(EventType::KeyUp, 0x7E, true),
         postAndRelease({"CGEventCreateKeyboardEvent(source1, 126, false) -> event1"}, "0x0")},
        {"shift pressed", key(EventType::FlagsChanged, 56, true, shift),
         postAndRelease({"CGEventCreateKeyboardEvent(source1, 56, true) -> event1",
                         "CGEventSetType(event1, 12)"},
                        "0x20000")},
        {"shift released", key(EventType::FlagsChanged, 56, false),
         postAndRelease({"CGEventCreateKeyboardEvent(source1, 56, false) -> event1",
                         "CGEventSetType(event1, 12)"},
                        "0x0")},
    };
    for (const Posting& c : cases) {
        SCOPED_TRACE(c.name);
        Recording recording;
        {
            MacEventSink sink;
            EXPECT_EQ(recording.calls(), Calls{"CGEventSourceCreate(1) -> source1"});
            recording.clearCalls();
            EXPECT_TRUE(sink.post(c.event));
            EXPECT_EQ(recording.calls(), c.calls);
            recording.clearCalls();
        }
        EXPECT_EQ(recording.calls(), Calls{"CFRelease(source1)"});
        EXPECT_EQ(recording.creations("event"), 1);
        EXPECT_EQ(recording.creations("source"), 1);
        EXPECT_EQ(recording.faults(), Calls{});
    }
}

TEST(MacEventSink, GivesTheBrowsersMiddleBackAndForwardTheirNumbersAndDropsTheRest) {
    struct Case {
        std::string name;
        std::int64_t browserNumber;
        std::optional<std::int64_t> cgNumber;  // absent: dropped
    };
    const std::vector<Case> cases = {
        {"middle", 1, 2},
        {"back", 3, 3},
        {"forward", 4, 4},
        {"left's own number", 0, std::nullopt},
        {"right's own number", 2, std::nullopt},
        {"fifth", 5, std::nullopt},
        {"negative", -1, std::nullopt},
        {"one past 32 bits: not cut to the right button", (std::int64_t{1} << 32) + 1,
         std::nullopt},
        {"largest", std::numeric_limits<std::int64_t>::max(), std::nullopt},
        {"smallest", std::numeric_limits<std::int64_t>::min(), std::nullopt},
    };
    for (const EventType type :
         {EventType::OtherMouseDown, EventType::OtherMouseUp, EventType::OtherMouseDragged}) {
        for (const Case& c : cases) {
            const std::string typeNumber = std::to_string(static_cast<std::uint32_t>(type));
            SCOPED_TRACE("type " + typeNumber + ", " + c.name);
            Recording recording;
            MacEventSink sink;
            recording.clearCalls();
            const bool posted =
                sink.post(mouse(type, {9, 10}, MouseButton::Center, std::nullopt, c.browserNumber));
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

TEST(MacEventSink, AnOtherButtonDragCarriesTheNumberOfTheButtonHeld) {
    struct Case {
        std::string name;
        std::vector<SyntheticEvent> before;
        std::optional<std::int64_t> dragNumber;  // the drag's own, as the browser numbers it
        std::int64_t expected;                   // CoreGraphics' number on the drag
    };
    const auto press = [](std::int64_t number) {
        return mouse(EventType::OtherMouseDown, {0, 0}, MouseButton::Center, 1, number);
    };
    const auto release = [](std::int64_t number) {
        return mouse(EventType::OtherMouseUp, {0, 0}, MouseButton::Center, 1, number);
    };
    const std::vector<Case> cases = {
        {"middle held", {press(1)}, std::nullopt, 2},
        {"back held", {press(3)}, std::nullopt, 3},
        {"forward held", {press(4)}, std::nullopt, 4},
        {"none held: the middle one", {}, std::nullopt, 2},
        {"held and released", {press(3), release(3)}, std::nullopt, 2},
        {"two held: the first", {press(4), press(3)}, std::nullopt, 4},
        {"the first released: the other", {press(4), press(3), release(4)}, std::nullopt, 3},
        {"a press that was dropped is not held", {press(7)}, std::nullopt, 2},
        {"the drag's own number goes first", {press(3)}, 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recording recording;
        {
            MacEventSink sink;
            for (const SyntheticEvent& e : c.before) sink.post(e);
            recording.clearCalls();
            EXPECT_TRUE(sink.post(mouse(EventType::OtherMouseDragged, {5, 6}, MouseButton::Center,
                                        std::nullopt, c.dragNumber)));
        }
        const std::string event = "event" + std::to_string(recording.creations("event"));
        const std::string n = std::to_string(c.expected);
        EXPECT_EQ(recording.calls(),
                  (Calls{"CGEventCreateMouseEvent(source1, 27, (5, 6), " + n + ") -> " + event,
                         "CGEventSetIntegerValueField(" + event + ", 3, " + n + ")",
                         "CGEventSetFlags(" + event + ", 0x0)", "CGEventPost(0, " + event + ")",
                         "CFRelease(" + event + ")", "CFRelease(source1)"}));
        EXPECT_EQ(recording.faults(), Calls{});
    }
}

TEST(MacEventSink, PostsNothingWhenAnEventCannotBeCreated) {
    const std::vector<Posting> cases = {
        {"mouse",
         mouse(EventType::LeftMouseDown, {5, 6}, MouseButton::Left, 1, 1),
         {"CGEventCreateMouseEvent(source1, 1, (5, 6), 0) -> NULL"}},
        {"scroll",
         scroll(1, 2),
         {"CGEventCreateScrollWheelEvent2(source1, 0, 2, 1, 2, 0) -> NULL"}},
        {"key",
         key(EventType::KeyDown, 3, true),
         {"CGEventCreateKeyboardEvent(source1, 3, true) -> NULL"}},
        {"flags changed: not retyped",
         key(EventType::FlagsChanged, 56, true),
         {"CGEventCreateKeyboardEvent(source1, 56, true) -> NULL"}},
        {"a type the sink does not know", unknownType(), {}},
    };
    for (const Posting& c : cases) {
        SCOPED_TRACE(c.name);
        Recording recording;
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

TEST(MacEventSink, WithoutASourceCreatesEventsWithNone) {
    Recording recording;
    recording.sourceCreationFails = true;
    {
        MacEventSink sink;
        EXPECT_EQ(recording.calls(), Calls{"CGEventSourceCreate(1) -> NULL"});
        recording.clearCalls();
        EXPECT_TRUE(sink.post(mouse(EventType::MouseMoved, {1, 2}, MouseButton::Left)));
        EXPECT_TRUE(sink.post(scroll(0, -5)));
        EXPECT_TRUE(sink.post(key(EventType::FlagsChanged, 55, true, command)));
        EXPECT_EQ(
            recording.calls(),
            (Calls{"CGEventCreateMouseEvent(NULL, 5, (1, 2), 0) -> event1",
                   "CGEventSetFlags(event1, 0x0)", "CGEventPost(0, event1)", "CFRelease(event1)",
                   "CGEventCreateScrollWheelEvent2(NULL, 0, 2, 0, -5, 0) -> event2",
                   "CGEventSetFlags(event2, 0x0)", "CGEventPost(0, event2)", "CFRelease(event2)",
                   "CGEventCreateKeyboardEvent(NULL, 55, true) -> event3",
                   "CGEventSetType(event3, 12)", "CGEventSetFlags(event3, 0x100000)",
                   "CGEventPost(0, event3)", "CFRelease(event3)"}));
        recording.clearCalls();
    }
    // Nothing to release: CFRelease must never see NULL.
    EXPECT_EQ(recording.calls(), Calls{});
    EXPECT_EQ(recording.faults(), Calls{});
}

TEST(MacEventSink, ReleasesEveryEventOfALongRunOnce) {
    Recording recording;
    {
        MacEventSink sink;
        for (int i = 0; i < 50; ++i) {
            EXPECT_TRUE(sink.post(mouse(EventType::MouseMoved, {1.0 * i, 2}, MouseButton::Left)));
            EXPECT_TRUE(sink.post(key(EventType::KeyDown, 4, true)));
            EXPECT_TRUE(sink.post(key(EventType::KeyUp, 4, false)));
        }
    }
    EXPECT_EQ(recording.creations("event"), 150);
    EXPECT_EQ(recording.releases("event"), 150);
    EXPECT_EQ(recording.releases("source"), 1);
    EXPECT_EQ(recording.faults(), Calls{});
}

}  // namespace
}  // namespace vornik
