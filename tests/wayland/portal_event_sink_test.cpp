/*
 * Checks how the sink turns input events into remote desktop calls, and how shared streams become
 * displays, with no bus or desktop. A recorder takes the place of the session: the sink reads the
 * streams from it and makes its calls on it, and the test compares the recorded list with what the
 * event should give. Table rows get a recorder and a sink of their own, so nothing carries over
 * between them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/input/key_codes.h"
#include "adapters/portal/portal_displays.h"
#include "adapters/portal/portal_event_sink.h"

namespace vornik {
namespace {

// One shape for all kinds of call, so that a list of them can be compared at once. Motion uses the
// node with x and y, an axis call dx and dy, and a button, key or keysym its code in a and 1 or 0
// for press or release in b.
struct Call {
    std::string what;
    std::uint32_t node = 0;
    double a = 0;
    double b = 0;
    friend bool operator==(const Call&, const Call&) = default;
};

// Lets GoogleTest print the calls readably when two lists differ.
std::ostream& operator<<(std::ostream& out, const Call& c) {
    return out << c.what << "(" << c.node << ", " << c.a << ", " << c.b << ")";
}

class RecordingCalls final : public RemoteDesktopCalls {
  public:
    explicit RecordingCalls(PortalStreams streams) : streams_(std::move(streams)) {}
    // Refers to the recorder's own copy, so a recorder has to outlive the sink or displays built
    // on it.
    const PortalStreams& streams() const override { return streams_; }
    bool pointerMotionAbsolute(std::uint32_t node, double x, double y) override {
        calls.push_back({"motion", node, x, y});
        return true;
    }
    bool pointerButton(std::int32_t button, bool press) override {
        calls.push_back({"button", 0, static_cast<double>(button), press ? 1.0 : 0.0});
        return true;
    }
    bool pointerAxis(double dx, double dy) override {
        calls.push_back({"axis", 0, dx, dy});
        return true;
    }
    bool keyboardKeycode(std::int32_t key, bool press) override {
        calls.push_back({"key", 0, static_cast<double>(key), press ? 1.0 : 0.0});
        return true;
    }
    bool keyboardKeysym(std::int32_t keysym, bool press) override {
        // Recorded before the answer is given, so a refused call still shows up in the list.
        calls.push_back({"keysym", 0, static_cast<double>(keysym), press ? 1.0 : 0.0});
        return sendable;
    }
    // Set to false to make keysym calls fail; the other calls succeed regardless.
    bool sendable = true;
    std::vector<Call> calls;

  private:
    PortalStreams streams_;
};

// left 1920x1080 at (0,0), node 40 | right 2560x1440 at (1920,0), node 41
const PortalStreams twoMonitors = {{40, {0, 0, 1920, 1080}}, {41, {1920, 0, 2560, 1440}}};

SyntheticEvent moveTo(Point p) {
    SyntheticEvent e;
    e.position = p;
    return e;
}

TEST(PortalEventSink, MotionGoesToTheStreamUnderThePointInItsOwnPixels) {
    struct Row {
        Point global;
        std::optional<Call> sent;
    };
    // The stream's origin is taken off and fractions are kept: 2000.5 - 1920 is 80.5. The shared
    // edge x = 1920 belongs to the right monitor. {4480, 1440} is one past its far corner and is
    // clamped to 2559, 1439. Points that aren't finite send nothing.
    const std::vector<Row> rows = {
        {{100, 200}, Call{"motion", 40, 100, 200}},
        {{1920, 0}, Call{"motion", 41, 0, 0}},
        {{2000.5, 1439}, Call{"motion", 41, 80.5, 1439}},
        // Below the left monitor: the nearest stream, clamped to its last pixel row.
        {{100, 1300}, Call{"motion", 40, 100, 1079}},
        {{4480, 1440}, Call{"motion", 41, 2559, 1439}},
        {{-50, -50}, Call{"motion", 40, 0, 0}},
        {{std::numeric_limits<double>::quiet_NaN(), 3}, std::nullopt},
        {{std::numeric_limits<double>::infinity(), 3}, std::nullopt},
    };
    for (const Row& row : rows) {
        RecordingCalls calls(twoMonitors);
        PortalEventSink sink(calls);
        // The result must agree with the calls: false exactly where nothing was sent.
        EXPECT_EQ(sink.post(moveTo(row.global)), row.sent.has_value());
        const std::vector<Call> expected =
            row.sent ? std::vector<Call>{*row.sent} : std::vector<Call>{};
        EXPECT_EQ(calls.calls, expected) << row.global.x << ", " << row.global.y;
    }
}

TEST(PortalEventSink, NothingIsSentWithoutStreams) {
    RecordingCalls calls({});
    PortalEventSink sink(calls);
    // A click needs a position first. With no stream to place it on, the button must not be sent
    // either, or it would land wherever the pointer happens to be.
    SyntheticEvent click = moveTo({10, 10});
    click.kind = EventKind::ButtonDown;
    click.button = PhysicalButton::Left;
    EXPECT_FALSE(sink.post(moveTo({10, 10})));
    EXPECT_FALSE(sink.post(click));
    EXPECT_TRUE(calls.calls.empty());
}

TEST(PortalEventSink, ButtonsBecomeEvdevCodes) {
    struct Row {
        EventKind kind;
        std::optional<PhysicalButton> button;
        std::optional<double> code;
        bool press;
    };
    const std::vector<Row> rows = {
        {EventKind::ButtonDown, PhysicalButton::Left, 0x110, true},
        {EventKind::ButtonUp, PhysicalButton::Left, 0x110, false},
        {EventKind::ButtonDown, PhysicalButton::Right, 0x111, true},
        {EventKind::ButtonDown, PhysicalButton::Middle, 0x112, true},
        {EventKind::ButtonUp, PhysicalButton::Back, 0x113, false},
        {EventKind::ButtonDown, PhysicalButton::Forward, 0x114, true},
        {EventKind::ButtonDown, std::nullopt, std::nullopt, true},
    };
    for (const Row& row : rows) {
        RecordingCalls calls(twoMonitors);
        PortalEventSink sink(calls);
        // Lies on the right monitor, at 80, 100 of node 41.
        SyntheticEvent e = moveTo({2000, 100});
        e.kind = row.kind;
        e.button = row.button;
        EXPECT_EQ(sink.post(e), row.code.has_value());
        std::vector<Call> expected;
        if (row.code) {
            // The motion comes before the button, so that the press or release happens at the
            // event's own point. Without a button to send, not even the motion goes out.
            expected = {{"motion", 41, 80, 100}, {"button", 0, *row.code, row.press ? 1.0 : 0.0}};
        }
        EXPECT_EQ(calls.calls, expected);
    }
}

TEST(PortalEventSink, WheelPixelsAreSentAsTheyCameWithTheDesktopsSigns) {
    struct Row {
        std::int32_t vertical;
        std::int32_t horizontal;
        std::vector<Call> sent;
    };
    // Both signs are turned round, and the horizontal amount comes first in the call: vertical 5
    // with horizontal -9 becomes (9, -5). A wheel event of zero sends nothing and still counts as
    // posted.
    const std::vector<Row> rows = {
        {120, 0, {{"axis", 0, 0, -120}}},
        {-7, 0, {{"axis", 0, 0, 7}}},
        {0, 30, {{"axis", 0, -30, 0}}},
        {5, -9, {{"axis", 0, 9, -5}}},
        {0, 0, {}},
    };
    for (const Row& row : rows) {
        RecordingCalls calls(twoMonitors);
        PortalEventSink sink(calls);
        SyntheticEvent e;
        e.kind = EventKind::Wheel;
        e.wheelVertical = row.vertical;
        e.wheelHorizontal = row.horizontal;
        EXPECT_TRUE(sink.post(e));
        EXPECT_EQ(calls.calls, row.sent);
    }
}

TEST(PortalEventSink, KeysAreSentByTheirEvdevCode) {
    struct Row {
        EventKind kind;
        const char* name;
        double evdev;
        bool press;
    };
    // MetaLeft and OSLeft are two names for one key, so both give 125.
    const std::vector<Row> rows = {
        {EventKind::KeyDown, "KeyA", 30, true},      {EventKind::KeyUp, "KeyA", 30, false},
        {EventKind::KeyDown, "ShiftLeft", 42, true}, {EventKind::KeyUp, "ShiftLeft", 42, false},
        {EventKind::KeyDown, "MetaLeft", 125, true}, {EventKind::KeyDown, "OSLeft", 125, true},
    };
    for (const Row& row : rows) {
        RecordingCalls calls(twoMonitors);
        PortalEventSink sink(calls);
        SyntheticEvent e;
        e.kind = row.kind;
        // An unknown name throws here and fails the test, rather than posting some other key.
        e.key = keyNamed(row.name).value();
        EXPECT_TRUE(sink.post(e));
        // The whole list is compared, so this also shows that a key sends no motion.
        EXPECT_EQ(calls.calls, (std::vector<Call>{{"key", 0, row.evdev, row.press ? 1.0 : 0.0}}))
            << row.name;
    }
    RecordingCalls calls(twoMonitors);
    PortalEventSink sink(calls);
    SyntheticEvent unknown;
    unknown.kind = EventKind::KeyDown;
    // A key id that the sink has no evdev code for: it must say so and send nothing.
    unknown.key = KeyId{200};
    EXPECT_FALSE(sink.post(unknown));
    EXPECT_TRUE(calls.calls.empty());
}

TEST(PortalEventSink, TextGoesAsKeysymsEachLetGoBeforeTheNext) {
    RecordingCalls calls(twoMonitors);
    PortalEventSink sink(calls);
    SyntheticEvent e;
    e.kind = EventKind::Text;
    // One character each from ASCII, Latin-1, the rest of the basic plane and beyond it.
    e.text = U"a\u00FC\u2713\U0001F600";
    EXPECT_TRUE(sink.post(e));
    std::vector<Call> expected;
    // Up to Latin-1 the keysym is the code point itself; above that it is 0x1000000 plus the code
    // point, so U+2713 becomes 0x1002713.
    for (double keysym : {0x61, 0xFC, 0x1002713, 0x101F600}) {
        expected.push_back({"keysym", 0, keysym, 1});
        expected.push_back({"keysym", 0, keysym, 0});
    }
    EXPECT_EQ(calls.calls, expected);
    // A refused call is reported; the rest of the text is still tried, so nothing stays down.
    calls.calls.clear();
    calls.sendable = false;
    EXPECT_FALSE(sink.post(e));
    // The same eight calls as before: a refused press is still followed by its release and by the
    // characters after it.
    EXPECT_EQ(calls.calls, expected);
}

TEST(PortalDisplays, AreTheSharedStreamsWithTheOneAtTheOriginAsMain) {
    // The stream at the origin is second on purpose, so that taking the first as main would fail.
    // The list itself keeps the order of the streams.
    RecordingCalls calls({{41, {1920, 0, 2560, 1440}}, {40, {0, 0, 1920, 1080}}});
    PortalDisplays displays(calls);
    const auto list = displays.activeDisplays();
    ASSERT_EQ(list.size(), 2U);
    EXPECT_EQ(list[0].bounds, (Rect{1920, 0, 2560, 1440}));
    EXPECT_EQ(list[0].pixels, std::nullopt);
    EXPECT_EQ(displays.mainDisplayBounds(), (Rect{0, 0, 1920, 1080}));

    // With nothing shared there is no main display to choose, and its bounds are an empty
    // rectangle.
    RecordingCalls none({});
    EXPECT_TRUE(PortalDisplays(none).activeDisplays().empty());
    EXPECT_EQ(PortalDisplays(none).mainDisplayBounds(), Rect{});
}

}  // namespace
}  // namespace vornik
