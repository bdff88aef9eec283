/*
 * Tests the queue that holds portal calls until the session can send them: which calls are merged,
 * which are refused when it is full, and what it counts as held. Most cases are scripts in a
 * table, run step by step on a new queue that is then drained, so the whole sequence sent can be
 * compared. The tests after it ask the queue directly what it holds, for keys, for keysyms and
 * after a clear.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <vector>

#include "adapters/portal/portal_call_queue.h"

namespace vornik {

// GoogleTest finds this through the namespace of PortalCall, so it has to stand outside the
// unnamed namespace below.
void PrintTo(const PortalCall& c, std::ostream* out) {
    static constexpr const char* kinds[] = {"moveTo", "moveBy", "scroll", "button", "key"};
    *out << kinds[static_cast<int>(c.kind)] << "(node " << c.node << ", " << c.x << ", " << c.y
         << ", code " << c.code << (c.press ? ", press)" : ", release)");
}

namespace {

using Kind = PortalCall::Kind;

// Evdev codes. One script also uses btnLeft as a key's code, to show that a button and a key with
// the same number are kept apart.
constexpr std::int32_t btnLeft = 0x110;
constexpr std::int32_t keyShift = 42;
constexpr std::int32_t keyA = 30;

// Most scripts stay in one stream, so the node has a default; the row about another stream passes
// 9.
PortalCall moveTo(double x, double y, std::uint32_t node = 7) {
    return {.kind = Kind::MoveTo, .node = node, .x = x, .y = y};
}
PortalCall moveBy(double dx, double dy) {
    return {.kind = Kind::MoveBy, .x = dx, .y = dy};
}
PortalCall scroll(double dx, double dy) {
    return {.kind = Kind::Scroll, .x = dx, .y = dy};
}
PortalCall button(bool press) {
    return {.kind = Kind::Button, .code = btnLeft, .press = press};
}
PortalCall key(std::int32_t code, bool press) {
    return {.kind = Kind::Key, .code = code, .press = press};
}

// One step of a script: a call pushed (and whether the queue takes it), or the oldest call
// taken, as the session does when it sends one.
struct Step {
    // Empty means that this step takes a call instead of pushing one; accepted then plays no part.
    std::optional<PortalCall> push;
    bool accepted = true;
};
Step push(PortalCall call) {
    return {call, true};
}
Step refused(PortalCall call) {
    return {call, false};
}
// A default Step has no call to push, which is what marks it as a take.
const Step taken{};

struct Script {
    const char* what;
    // Counts waiting calls only: a call that has been taken frees its place.
    std::size_t capacity;
    std::vector<Step> steps;
    // Every call taken, in order: those the steps take, then what is left.
    std::vector<PortalCall> sent;
};

// Far more than a script pushes, so in those rows merging alone decides what is sent.
constexpr std::size_t roomy = 4096;

const std::vector<Script>& scripts() {
    // Only neighbours of one kind merge. Absolute moves keep the last, while relative moves and
    // scrolls add up: (0, 60) and (-10, 60) become (-10, 120). Room is needed only for a call that
    // can't merge. The exception is the release of something held: with capacity 2, a key and a
    // button fill the queue, and their two releases still go in as third and fourth. A press
    // counts as held from the moment it is accepted, even after it was sent, but not if it was
    // refused.
    static const std::vector<Script> table = {
        {"waiting absolute moves become the last of them",
         roomy,
         {push(moveTo(1, 1)), push(moveTo(2, 2)), push(moveTo(3, 3))},
         {moveTo(3, 3)}},
        {"the last move wins even in another stream",
         roomy,
         {push(moveTo(1, 1, 7)), push(moveTo(3, 3, 9))},
         {moveTo(3, 3, 9)}},
        {"a move already taken is not merged into",
         roomy,
         {push(moveTo(1, 1)), taken, push(moveTo(2, 2)), push(moveTo(3, 3))},
         {moveTo(1, 1), moveTo(3, 3)}},
        {"a key keeps its place among moves",
         roomy,
         {push(moveTo(1, 1)), push(moveTo(2, 2)), push(key(keyShift, true)), push(moveTo(3, 3)),
          push(moveTo(4, 4)), push(key(keyShift, false))},
         {moveTo(2, 2), key(keyShift, true), moveTo(4, 4), key(keyShift, false)}},
        {"a drag keeps its moves between press and release",
         roomy,
         {push(moveTo(1, 1)), push(button(true)), push(moveTo(2, 2)), push(moveTo(3, 3)),
          push(button(false)), push(moveTo(4, 4))},
         {moveTo(1, 1), button(true), moveTo(3, 3), button(false), moveTo(4, 4)}},
        {"buttons and keys are never merged",
         roomy,
         {push(key(keyA, true)), push(key(keyA, true)), push(button(true)), push(button(false)),
          push(key(keyA, false))},
         {key(keyA, true), key(keyA, true), button(true), button(false), key(keyA, false)}},
        {"relative moves are summed",
         roomy,
         {push(moveBy(1, 2)), push(moveBy(3, -4))},
         {moveBy(4, -2)}},
        {"relative and absolute moves are not merged into each other",
         roomy,
         {push(moveTo(5, 5)), push(moveBy(1, 1)), push(moveTo(6, 6))},
         {moveTo(5, 5), moveBy(1, 1), moveTo(6, 6)}},
        {"scrolls are summed, not across a move or a key",
         roomy,
         {push(scroll(0, 60)), push(scroll(-10, 60)), push(moveTo(1, 1)), push(scroll(0, 60)),
          push(key(keyA, true)), push(scroll(0, -60))},
         {scroll(-10, 120), moveTo(1, 1), scroll(0, 60), key(keyA, true), scroll(0, -60)}},
        {"a full queue still coalesces moves into its last",
         2,
         {push(key(keyA, true)), push(moveTo(1, 1)), push(moveTo(2, 2))},
         {key(keyA, true), moveTo(2, 2)}},
        {"a full queue refuses presses, moves and scrolls after a key",
         2,
         {push(key(keyA, true)), push(key(keyShift, true)), refused(moveTo(1, 1)),
          refused(button(true)), refused(key(keyA, true)), refused(scroll(0, 60))},
         {key(keyA, true), key(keyShift, true)}},
        {"a full queue takes the release of what is held, beyond its capacity",
         2,
         {push(key(keyA, true)), push(button(true)), push(button(false)), push(key(keyA, false))},
         {key(keyA, true), button(true), button(false), key(keyA, false)}},
        {"a press already sent is still held, and its release taken",
         1,
         {push(button(true)), taken, push(moveTo(1, 1)), push(button(false))},
         {button(true), moveTo(1, 1), button(false)}},
        {"a full queue refuses the release of a press it refused: nothing is down",
         1,
         {push(moveTo(1, 1)), refused(key(keyA, true)), refused(key(keyA, false))},
         {moveTo(1, 1)}},
        {"a key's release does not let go of the button of the same number",
         1,
         {push(button(true)), refused({.kind = Kind::Key, .code = btnLeft, .press = false})},
         {button(true)}},
    };
    return table;
}

TEST(PortalCallQueue, SendsWhatItsScriptExpects) {
    for (const Script& script : scripts()) {
        SCOPED_TRACE(script.what);
        PortalCallQueue queue(script.capacity);
        std::vector<PortalCall> sent;
        for (const Step& step : script.steps) {
            if (step.push) {
                // Merging counts as accepted, so a move that replaces the last one returns true
                // even when the queue is full.
                EXPECT_EQ(queue.push(*step.push), step.accepted)
                    << ::testing::PrintToString(*step.push);
            } else {
                // Fatal, because a script that takes from an empty queue is itself wrong and the
                // rest of it would mean nothing.
                const std::optional<PortalCall> call = queue.take();
                ASSERT_TRUE(call.has_value());
                sent.push_back(*call);
            }
        }
        while (const std::optional<PortalCall> call = queue.take()) sent.push_back(*call);
        // Compared only after draining, so it covers both the calls taken by steps and those left
        // at the end.
        EXPECT_EQ(sent, script.sent);
        EXPECT_TRUE(queue.empty());
    }
}

// What the queue holds is what the desktop holds once everything pushed is sent.
TEST(PortalCallQueue, HoldsWhatWasPressedAndNotReleased) {
    PortalCallQueue queue(1);
    ASSERT_TRUE(queue.push(key(keyShift, true)));
    // Shift has filled the only place, so the button is refused, and a refused press must not
    // count as held.
    EXPECT_FALSE(queue.push(button(true)));
    EXPECT_TRUE(queue.holds(Kind::Key, keyShift));
    EXPECT_FALSE(queue.holds(Kind::Button, btnLeft));
    // Accepted beyond the capacity of 1, because Shift is held. Nothing has been sent yet, so
    // holds follows what was pushed, not what has gone out.
    ASSERT_TRUE(queue.push(key(keyShift, false)));
    EXPECT_FALSE(queue.holds(Kind::Key, keyShift));
}

// A typed keysym is held like a key: its release is taken into a full queue, and a repeated
// one is never merged into the one before.
TEST(PortalCallQueue, KeysymsAreHeldAndNeverMerged) {
    const PortalCall down{.kind = Kind::Keysym, .code = 0xFC, .press = true};
    const PortalCall up{.kind = Kind::Keysym, .code = 0xFC, .press = false};
    PortalCallQueue queue(2);
    ASSERT_TRUE(queue.push(down));
    ASSERT_TRUE(queue.push(up));
    // Press and release stay two calls and fill the queue.
    EXPECT_EQ(queue.size(), 2U);
    ASSERT_TRUE(queue.take());
    // The take above sent the first press and left the release waiting, so this press fills the
    // queue again.
    ASSERT_TRUE(queue.push(down));
    EXPECT_TRUE(queue.holds(Kind::Keysym, 0xFC));
    // Same number, other kind: a held keysym is not a held key.
    EXPECT_FALSE(queue.holds(Kind::Key, 0xFC));
    // Being held doesn't help a second press into a full queue; only the release goes beyond
    // capacity.
    EXPECT_FALSE(queue.push(down));
    EXPECT_TRUE(queue.push(up));
    EXPECT_FALSE(queue.holds(Kind::Keysym, 0xFC));
}

// A session that ends takes its devices, and what they held, with it.
TEST(PortalCallQueue, ClearedQueueHoldsNothing) {
    PortalCallQueue queue(1);
    ASSERT_TRUE(queue.push(key(keyShift, true)));
    queue.clear();
    EXPECT_TRUE(queue.empty());
    EXPECT_FALSE(queue.holds(Kind::Key, keyShift));
    // Fills the queue on purpose. With room left, an accepted release would say nothing about what
    // is held; here it can only be refused because clear has forgotten the press.
    ASSERT_TRUE(queue.push(moveTo(1, 1)));
    EXPECT_FALSE(queue.push(key(keyShift, false)));
}

}  // namespace
}  // namespace vornik
