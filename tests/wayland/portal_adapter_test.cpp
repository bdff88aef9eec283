/*
 * Runs the portal adapters against a Wayland desktop started for the suite and checks what a probe
 * client on that desktop reports, line by line. A typical test opens a session, has the dialog
 * answered, posts events through a sink and waits for the probe's lines. Desktop and probe are
 * shared, so pointer position and keyboard focus carry over from one test to the next, while
 * sessions and their bus connections are made anew. One test does without the desktop and uses a
 * bare bus.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QRegularExpression>

#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/input/key_codes.h"
#include "adapters/portal/portal_displays.h"
#include "adapters/portal/portal_event_sink.h"
#include "adapters/portal/portal_input_permission.h"
#include "adapters/portal/portal_pointer_location.h"
#include "adapters/portal/portal_session.h"
#include "support/wayland_stack.h"
#include "input_holder.h"
#include "support/input_probe.h"
#include "replayed_events.h"

namespace vornik {
namespace {

using test::at;
using test::DialogAnswer;
using test::InputProbe;
using test::key;
using test::probeKey;
using test::WaylandStack;

// Only ends the wait for the dialog's outcome. After a timeout the session is still Starting, and
// the caller's check of its state is what fails.
constexpr int answerDeadlineMs = 30000;

// GoogleTest makes a new fixture object for each test, so the desktop and the probe are static and
// the session is left to the test.
class PortalAdapterTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // A failed start is kept as text rather than thrown on, so that SetUp can fail with the
        // reason in each test that needs the desktop.
        try {
            stack_ = std::make_unique<WaylandStack>();
            probe_ = std::make_unique<InputProbe>(*stack_);
        } catch (const std::exception& e) {
            // The stack may be up when the probe throws. Both are dropped, and the null probe is
            // the sign that SetUp looks for.
            probe_.reset();
            stack_.reset();
            startError_ = e.what();
        }
    }

    static void TearDownTestSuite() {
        // The probe was built on the stack, so it goes first. Both go here and not with the other
        // statics, which are destroyed after main has returned and its QCoreApplication is gone.
        probe_.reset();
        stack_.reset();
    }

    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so the bodies use probe_ and
        // stack_ without a check.
        ASSERT_NE(probe_, nullptr) << "the Wayland desktop did not start: " << startError_;
    }

    // A session of its own bus connection, so that a test can drop the connection as a
    // helper that dies would.
    std::unique_ptr<PortalSession> startSession(DialogAnswer answer) {
        // The counter is static and grows across tests, so a session never reuses the connection
        // name of an earlier one: portal-test-1, portal-test-2 and so on.
        connectionName_ = QStringLiteral("portal-test-%1").arg(++connections_);
        auto session = std::make_unique<PortalSession>(stack_->connectToBus(connectionName_));
        // Started before the dialog is answered, because it is this request that brings the dialog
        // up.
        session->start({});
        stack_->answerDialog(answer);
        answered_.start();
        // The portal's replies come through the event loop, so it has to run here. A refusal ends
        // the wait as well as a grant; the caller has to check which one it got.
        PortalSession& s = *session;
        test::runEventsUntil([&s] { return s.state() != PortalSession::State::Starting; },
                             answerDeadlineMs);
        return session;
    }

    std::unique_ptr<PortalSession> grantedSession() {
        auto session = startSession(DialogAnswer::Allow);
        // A fatal assertion needs a function returning void, so this one only records the failure.
        // The session is returned in either case, and tests assert Granted again before they go
        // on.
        EXPECT_EQ(session->state(), PortalSession::State::Granted);
        // The dialog took the keyboard focus; keys typed before it returns reach nobody.
        EXPECT_TRUE(probe_->waitFor("focus in")) << probe_->seen();
        return session;
    }

    // Moves the pointer off the point the next test goes to, so that every test sees its
    // own motion.
    static void park(PortalEventSink& sink) {
        // An event is a move by default, so the position is all it needs.
        SyntheticEvent away;
        away.position = {3, 3};
        sink.post(away);
        // Waiting here also keeps the parking move out of the next test step: if it were still
        // queued, a following move could replace it. A failure leaves only this helper, not the
        // test that called it.
        ASSERT_TRUE(probe_->waitFor("motion 3 3")) << probe_->seen();
    }

    static inline std::unique_ptr<WaylandStack> stack_;
    static inline std::unique_ptr<InputProbe> probe_;
    static inline std::string startError_;
    static inline int connections_ = 0;
    QString connectionName_;
    // Started once the dialog has been answered; the first test reads it to report how long the
    // first event took.
    QElapsedTimer answered_;
};

TEST_F(PortalAdapterTest, AllowedSessionHasTheMonitorKeyboardAndPointer) {
    auto session = grantedSession();
    ASSERT_EQ(session->state(), PortalSession::State::Granted) << stack_->logs();
    // The two low bits are the keyboard and the pointer in the portal's device types. The mask
    // lets the desktop grant further devices without failing the test.
    EXPECT_EQ(session->devices() & 3U, 3U);
    ASSERT_EQ(session->streams().size(), 1U);
    EXPECT_EQ(session->streams().front().bounds,
              (Rect{0, 0, WaylandStack::monitorWidth, WaylandStack::monitorHeight}));

    PortalDisplays displays(*session);
    ASSERT_EQ(displays.activeDisplays().size(), 1U);
    EXPECT_EQ(displays.activeDisplays().front().bounds, displays.mainDisplayBounds());

    // Made on a session that is already granted, so it has to report the grant without a prompt of
    // its own.
    PortalInputPermission permission(*session, {});
    EXPECT_TRUE(permission.isGranted());
    EXPECT_EQ(permission.refusal(), std::nullopt);

    PortalEventSink sink(*session);
    SyntheticEvent move;
    // Not the middle of the monitor, where the pointer starts.
    move.position = {123, 456};
    ASSERT_TRUE(sink.post(move));
    // Fatal, because the time reported below means something only if the event has arrived.
    ASSERT_TRUE(probe_->waitFor("motion 123 456")) << probe_->seen();
    std::printf("from the dialog's answer to the first event: %lld ms\n",
                static_cast<long long>(answered_.elapsed()));
    // Goes into the test report as a property, for comparison between runs; no limit is set on it.
    RecordProperty("answer_to_first_event_ms", std::to_string(answered_.elapsed()));
}

// One row of the replay table: the events are posted in order, then the probe's lines are awaited
// in order.
struct Replay {
    const char* what;
    std::vector<SyntheticEvent> events;
    std::vector<std::string> seen;
};

// Leaves the position at its default, since a wheel event sends no motion of its own.
SyntheticEvent wheel(std::int32_t vertical, std::int32_t horizontal) {
    SyntheticEvent e;
    e.kind = EventKind::Wheel;
    e.wheelVertical = vertical;
    e.wheelHorizontal = horizontal;
    return e;
}

// The monitor: 1280x800 at (0,0).
const std::vector<Replay>& replays() {
    // The far edge {1280, 800} is one past the last pixel, so the sink clamps it to 1279, 799. The
    // probe has its own button numbers: left 1, middle 2, right 3, back 8 and forward 9, while the
    // sink sends evdev codes. A row that presses something must also release it, because the rows
    // share one session.
    static const std::vector<Replay> table = {
        {"motion at the mapped position", {at(EventKind::Move, {100, 200})}, {"motion 100 200"}},
        {"the far edge stays on the monitor",
         {at(EventKind::Move, {1280, 800})},
         {"motion 1279 799"}},
        {"a left click where it was asked",
         {at(EventKind::ButtonDown, {300, 310}, PhysicalButton::Left),
          at(EventKind::ButtonUp, {300, 310}, PhysicalButton::Left)},
         {"button press 1 300 310", "button release 1 300 310"}},
        {"right click",
         {at(EventKind::ButtonDown, {50, 60}, PhysicalButton::Right),
          at(EventKind::ButtonUp, {50, 60}, PhysicalButton::Right)},
         {"button press 3 50 60", "button release 3 50 60"}},
        {"middle button",
         {at(EventKind::ButtonDown, {70, 80}, PhysicalButton::Middle),
          at(EventKind::ButtonUp, {70, 80}, PhysicalButton::Middle)},
         {"button press 2 70 80", "button release 2 70 80"}},
        {"back button",
         {at(EventKind::ButtonDown, {71, 81}, PhysicalButton::Back),
          at(EventKind::ButtonUp, {71, 81}, PhysicalButton::Back)},
         {"button press 8 71 81", "button release 8 71 81"}},
        {"forward button",
         {at(EventKind::ButtonDown, {72, 82}, PhysicalButton::Forward),
          at(EventKind::ButtonUp, {72, 82}, PhysicalButton::Forward)},
         {"button press 9 72 82", "button release 9 72 82"}},
        {"keys by physical position",
         {key("KeyA", true), key("KeyA", false), key("Digit1", true), key("Digit1", false)},
         {probeKey("KeyA", true), probeKey("KeyA", false), probeKey("Digit1", true),
          probeKey("Digit1", false)}},
        {"modifiers as keys",
         {key("ShiftLeft", true), key("ShiftLeft", false)},
         {probeKey("ShiftLeft", true), probeKey("ShiftLeft", false)}},
    };
    return table;
}

TEST_F(PortalAdapterTest, ReplayedEventsReachAWaylandClient) {
    auto session = grantedSession();
    ASSERT_EQ(session->state(), PortalSession::State::Granted) << stack_->logs();
    PortalEventSink sink(*session);
    for (const Replay& replay : replays()) {
        SCOPED_TRACE(replay.what);
        park(sink);
        // A failed post doesn't stop the row, so a release still goes out after a press that went
        // wrong.
        for (const SyntheticEvent& event : replay.events) EXPECT_TRUE(sink.post(event));
        for (const std::string& line : replay.seen) {
            EXPECT_TRUE(probe_->waitFor(line)) << "no \"" << line << "\" in\n" << probe_->seen();
        }
    }
}

// The desktop types each keysym on the key of its layout that has it, with the shift level it
// needs: the client reads the characters as sent. (mutter types no keysym that its layout
// lacks, so the text keeps to the session's US layout.)
TEST_F(PortalAdapterTest, TypedTextReachesAWaylandClientAsItsCharacters) {
    auto session = grantedSession();
    ASSERT_EQ(session->state(), PortalSession::State::Granted) << stack_->logs();
    PortalEventSink sink(*session);
    park(sink);
    SyntheticEvent text;
    text.kind = EventKind::Text;
    // Mixes capitals, small letters, digits, a space and signs, so that both plain and shifted
    // keys of the US layout are needed.
    text.text = U"Gr, 123 ~A?";
    EXPECT_TRUE(sink.post(text));
    for (char32_t c : text.text) {
        char line[32];
        std::snprintf(line, sizeof line, "typed U+%04X", static_cast<unsigned int>(c));
        // Takes the next typed line instead of waiting for a given one, so a lost, doubled or
        // swapped character shows up as a mismatch. 'G', for one, has to read "typed U+0047".
        EXPECT_EQ(probe_->nextStartingWith("typed"), line) << probe_->seen() << stack_->logs();
    }
}

TEST_F(PortalAdapterTest, WheelScrollsInTheAskedDirection) {
    auto session = grantedSession();
    ASSERT_EQ(session->state(), PortalSession::State::Granted) << stack_->logs();
    PortalEventSink sink(*session);
    park(sink);
    struct Row {
        SyntheticEvent event;
        int sign;  // of the probe's value on the axis
        bool vertical;
    };
    // The sink turns the signs round: wheel(-60, 0) goes out as +60 on the vertical axis, so dy
    // must be positive, and wheel(60, 0) gives a negative dy.
    for (const Row& row : {Row{wheel(-60, 0), +1, true}, Row{wheel(60, 0), -1, true},
                           Row{wheel(0, -60), +1, false}, Row{wheel(0, 60), -1, false}}) {
        ASSERT_TRUE(sink.post(row.event));
        double dx = 0;
        double dy = 0;
        const std::string line = probe_->nextStartingWith("scroll");
        // A line without two numbers stops the test here, before the zeros set above could be
        // taken for a scroll.
        ASSERT_EQ(std::sscanf(line.c_str(), "scroll %lf %lf", &dx, &dy), 2) << probe_->seen();
        const double along = row.vertical ? dy : dx;
        // Only the direction is checked, as the desktop may scale the distance. A zero fails too,
        // which catches a scroll on the wrong axis.
        EXPECT_GT(along * row.sign, 0) << line;
    }
}

// Where the pointer is comes from the screen cast, as the desktop draws it.
TEST_F(PortalAdapterTest, PointerLocationFollowsThePointer) {
    auto session = grantedSession();
    ASSERT_EQ(session->state(), PortalSession::State::Granted) << stack_->logs();
    ASSERT_TRUE(session->cursorMetadata()) << "the portal offers no cursor metadata";
    PortalPointerLocation pointer(*session);
    PortalEventSink sink(*session);
    // The last two points are the first and last pixels of the monitor, where an offset or a clamp
    // off by one would show.
    for (const Point p : {Point{200, 300}, Point{1000, 700}, Point{0, 0}, Point{1279, 799}}) {
        ASSERT_TRUE(sink.post(at(EventKind::Move, p)));
        // The location arrives some time after the move, so events are run until it matches or
        // five seconds have passed.
        EXPECT_TRUE(test::runEventsUntil([&] { return pointer.current() == p; }, 5000))
            << p.x << "," << p.y << " seen as "
            << (pointer.current() ? std::to_string(pointer.current()->x) + "," +
                                        std::to_string(pointer.current()->y)
                                  : std::string("nothing"));
    }
    // The pointer was last seen at 1279, 799. Once the session is closed that must be forgotten,
    // not reported as current.
    session->close();
    EXPECT_EQ(pointer.current(), std::nullopt);
}

// A network stall releases the console's queued input at once: thousands of moves, then a
// key. Every move is taken, and waits only behind the one in flight.
TEST_F(PortalAdapterTest, ABurstOfMovesIsCoalescedAndTheKeyAfterItArrives) {
    auto session = grantedSession();
    ASSERT_EQ(session->state(), PortalSession::State::Granted) << stack_->logs();
    PortalEventSink sink(*session);
    park(sink);
    constexpr int burst = 10000;
    // Refusals are counted and checked once after the burst, so a failure doesn't print thousands
    // of lines.
    int refused = 0;
    for (int i = 0; i < burst - 1; ++i) {
        // Stays on the monitor, x from 10 to 1209 and y from 10 to 709, and no two moves in a row
        // are equal. The loop doesn't run the event loop, so replies aren't handled and the moves
        // pile up behind the first.
        const Point p{static_cast<double>(10 + i % 1200), static_cast<double>(10 + i % 700)};
        if (!sink.post(at(EventKind::Move, p))) ++refused;
    }
    // The loop above never produces this point: where x is 777, y is 77, 177 and so on up to 677.
    // Seeing it on the client therefore means that the last move arrived.
    if (!sink.post(at(EventKind::Move, {777, 333}))) ++refused;
    QElapsedTimer sinceBurst;
    sinceBurst.start();
    EXPECT_TRUE(sink.post(key("ShiftLeft", true)));
    EXPECT_TRUE(sink.post(key("ShiftLeft", false)));
    EXPECT_EQ(refused, 0);
    // The move in flight, the last move, and Shift down and up.
    EXPECT_LE(session->pendingCalls(), 4U);
    EXPECT_TRUE(probe_->waitFor("motion 777 333")) << probe_->seen();
    EXPECT_TRUE(probe_->waitFor(probeKey("ShiftLeft", true))) << probe_->seen();
    // Read before the wait for the release, so the figure covers the press alone.
    const qint64 keyMs = sinceBurst.elapsed();
    EXPECT_TRUE(probe_->waitFor(probeKey("ShiftLeft", false))) << probe_->seen();
    std::printf("from the burst's last move to Shift on the client: %lld ms\n",
                static_cast<long long>(keyMs));
    RecordProperty("burst_to_key_ms", std::to_string(keyMs));
}

// Coalescing never moves a button or key across the moves around it: a drag held with Shift
// still starts, drags and ends where it was asked, inside the Shift.
TEST_F(PortalAdapterTest, ButtonsAndKeysKeepTheirPlaceAmongABurstOfMoves) {
    auto session = grantedSession();
    ASSERT_EQ(session->state(), PortalSession::State::Granted) << stack_->logs();
    PortalEventSink sink(*session);
    park(sink);
    // Starts at step 1, since the pointer is already at from, and ends exactly on to, where f is
    // 1. Rounding keeps to whole pixels, the form the probe's lines are compared in: halfway from
    // {200, 220} to {600, 410} is {400, 315}.
    const auto moves = [&sink](Point from, Point to) {
        constexpr int steps = 1000;
        for (int i = 1; i <= steps; ++i) {
            const double f = static_cast<double>(i) / steps;
            EXPECT_TRUE(sink.post(at(EventKind::Move,
                                     {std::round(from.x + (to.x - from.x) * f),
                                      std::round(from.y + (to.y - from.y) * f)},
                                     PhysicalButton::Left)));
        }
    };
    moves({20, 20}, {100, 120});
    EXPECT_TRUE(sink.post(key("ShiftLeft", true)));
    moves({100, 120}, {200, 220});
    EXPECT_TRUE(sink.post(at(EventKind::ButtonDown, {200, 220}, PhysicalButton::Left)));
    moves({200, 220}, {600, 410});
    EXPECT_TRUE(sink.post(at(EventKind::ButtonUp, {600, 410}, PhysicalButton::Left)));
    moves({600, 410}, {700, 500});
    EXPECT_TRUE(sink.post(key("ShiftLeft", false)));
    // The order is the point of the test. The motion to 600 410 has to come between press and
    // release, and both of those between Shift down and Shift up.
    for (const std::string& line :
         {probeKey("ShiftLeft", true), std::string("button press 1 200 220"),
          std::string("motion 600 410"), std::string("button release 1 600 410"),
          probeKey("ShiftLeft", false)}) {
        EXPECT_TRUE(probe_->waitFor(line)) << "no \"" << line << "\" in order in\n"
                                           << probe_->seen();
    }
}

// What one dialog answer must turn into, first in the session's terms and then in the
// permission's.
struct Refusal {
    DialogAnswer answer;
    PortalSession::Refusal refusal;
    PermissionRefusal permissionRefusal;
};

TEST_F(PortalAdapterTest, DialogAnswersWithoutControlAreRefusals) {
    for (const Refusal& row :
         {Refusal{DialogAnswer::ShareOnly, PortalSession::Refusal::InputNotShared,
                  PermissionRefusal::InputNotShared},
          Refusal{DialogAnswer::Cancel, PortalSession::Refusal::Cancelled,
                  PermissionRefusal::Declined}}) {
        // Not grantedSession, which would count the refusal as a failure.
        auto session = startSession(row.answer);
        PortalInputPermission permission(*session, {});
        EXPECT_EQ(session->state(), PortalSession::State::Refused);
        EXPECT_EQ(session->refusal(), row.refusal);
        EXPECT_FALSE(permission.isGranted());
        EXPECT_EQ(permission.refusal(), row.permissionRefusal);
        PortalEventSink sink(*session);
        // A sink on a refused session must report that it took nothing, rather than queue the
        // move.
        EXPECT_FALSE(sink.post(at(EventKind::Move, {10, 10})));
    }
}

// A plain TEST, not one of the fixture's, as it needs a bus but no desktop and so runs even where
// the desktop can't start.
TEST(PortalWithoutDesktop, ABusWithoutThePortalIsRefusedAtOnce) {
    WaylandStack bare(WaylandStack::Parts::BusOnly);
    PortalSession session(bare.connectToBus(QStringLiteral("portal-missing")));
    EXPECT_EQ(
        PortalSession::remoteDesktopVersion(bare.connectToBus(QStringLiteral("portal-missing"))),
        std::nullopt);
    PortalInputPermission permission(session, {});
    // The test doesn't run the event loop between this call and the checks, so the refusal has to
    // be in place when it returns.
    permission.requestPrompt();
    EXPECT_EQ(session.state(), PortalSession::State::Refused);
    EXPECT_EQ(permission.refusal(), PermissionRefusal::NotOffered);
}

// What the desktop does with what is held when the session ends: the helper closes it, or
// its bus connection goes when it dies.
TEST_F(PortalAdapterTest, NothingStaysHeldWhenTheHelperClosesTheSession) {
    auto session = grantedSession();
    ASSERT_EQ(session->state(), PortalSession::State::Granted) << stack_->logs();
    PortalEventSink sink(*session);
    park(sink);
    ASSERT_TRUE(sink.post(key(test::heldKey, true)));
    ASSERT_TRUE(sink.post(at(EventKind::ButtonDown, test::heldButtonAt, PhysicalButton::Left)));
    // Both must be seen down first, or the releases below would prove nothing. The literal 500 500
    // repeats heldButtonAt and has to change with it.
    ASSERT_TRUE(probe_->waitForAll({probeKey(test::heldKey, true), "button press 1 500 500"}))
        << probe_->seen();
    // No release has been posted: the ones awaited below can only come from ending the session.
    session->close();
    EXPECT_TRUE(probe_->waitForAll({probeKey(test::heldKey, false), "button release 1 500 500"}))
        << probe_->seen();
}

// The helper's own release is no revocation.
TEST_F(PortalAdapterTest, ReleasingThePermissionIsNoRevocation) {
    auto session = grantedSession();
    ASSERT_EQ(session->state(), PortalSession::State::Granted) << stack_->logs();
    PortalInputPermission permission(*session, {});
    int revoked = 0;
    // Counts the callbacks; the session must end up Closed with the count still at zero.
    permission.onRevoked([&revoked] { ++revoked; });
    permission.release();
    EXPECT_EQ(session->state(), PortalSession::State::Closed);
    EXPECT_EQ(revoked, 0);
}

// Runs this same test binary again with the option that main hands to holdInput. The session has
// to belong to another process, since the point is that the process dies with input still held.
TEST_F(PortalAdapterTest, NothingStaysHeldWhenTheHelperIsKilled) {
    auto holder = stack_->launch(QCoreApplication::applicationFilePath(),
                                 {QLatin1String(test::holdInputOption)});
    stack_->answerDialog(DialogAnswer::Allow);
    // Focus comes back to the probe when the dialog has gone. Only then is the holder told to
    // press, so that the key reaches the probe.
    ASSERT_TRUE(probe_->waitFor("focus in")) << probe_->seen();
    holder->write("press\n");
    ASSERT_TRUE(probe_->waitForAll({probeKey(test::heldKey, true), "button press 1 500 500"}))
        << probe_->seen() << holder->readAllStandardError().toStdString();
    // Killed rather than asked to quit, so no cleanup of its own can run, and the releases must
    // come from the desktop noticing the lost connection.
    holder->kill();
    holder->waitForFinished();
    EXPECT_TRUE(probe_->waitForAll({probeKey(test::heldKey, false), "button release 1 500 500"}))
        << probe_->seen();
}

}  // namespace
}  // namespace vornik
