// The portal adapters on KDE Plasma: KWin and KDE's portal backend, which grants a session
// with one monitor without a dialog of its own.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/input/key_codes.h"
#include "adapters/portal/portal_event_sink.h"
#include "adapters/portal/portal_pointer_location.h"
#include "adapters/portal/portal_session.h"
#include "support/wayland_stack.h"
#include "input_holder.h"
#include "support/input_probe.h"
#include "replayed_events.h"

namespace vornik {
namespace {

using test::at;
using test::InputProbe;
using test::key;
using test::probeKey;
using test::WaylandStack;

constexpr int deadlineMs = 30000;

// Used in failure messages, where an empty position has to read as something other than a point.
std::string shown(const std::optional<Point>& p) {
    return p ? std::to_string(p->x) + "," + std::to_string(p->y) : std::string("nothing");
}

// The desktop and the probe are started once and shared by the tests, while each test gets a
// portal session of its own. A test that changes the desktop, for instance by stopping the portal,
// has to put it back for the next one.
class PortalOnKde : public ::testing::Test {
  protected:
    // A desktop that can't start is remembered here and reported by SetUp in each test, with the
    // exception's text. If the probe is what throws, the stack is already up and is dropped too,
    // so probe_ being null is the one sign to check.
    static void SetUpTestSuite() {
        try {
            stack_ = std::make_unique<WaylandStack>(WaylandStack::Parts::Desktop,
                                                    WaylandStack::Flavour::Kde);
            probe_ = std::make_unique<InputProbe>(*stack_);
        } catch (const std::exception& e) {
            probe_.reset();
            stack_.reset();
            startError_ = e.what();
        }
    }

    static void TearDownTestSuite() {
        // The probe was built on the stack, so it goes before it.
        probe_.reset();
        stack_.reset();
    }

    // The releases test also calls this by hand to get a second session within one test.
    void SetUp() override {
        ASSERT_NE(probe_, nullptr) << "the KDE desktop did not start: " << startError_;
        // The counter is static, so a connection name is not used twice in a run: kde-test-1, then
        // kde-test-2, whichever test asks.
        session_ = std::make_unique<PortalSession>(
            stack_->connectToBus(QStringLiteral("kde-test-%1").arg(++connections_)));
        session_->start({});
        PortalSession& s = *session_;
        // Waiting for the end of Starting, not for Granted, lets a refused session fail at once
        // with the logs instead of using up the deadline.
        test::runEventsUntil([&s] { return s.state() != PortalSession::State::Starting; },
                             deadlineMs);
        ASSERT_EQ(session_->state(), PortalSession::State::Granted) << stack_->logs();
    }

    static inline std::unique_ptr<WaylandStack> stack_;
    static inline std::unique_ptr<InputProbe> probe_;
    static inline std::string startError_;
    static inline int connections_ = 0;
    std::unique_ptr<PortalSession> session_;
};

TEST_F(PortalOnKde, ReplaysInputAndFollowsThePointer) {
    // Both low bits must be set and higher ones may be: 7 & 3 is 3 and passes, 1 & 3 is 1 and
    // fails.
    EXPECT_EQ(session_->devices() & 3U, 3U);
    ASSERT_EQ(session_->streams().size(), 1U);
    EXPECT_EQ(session_->streams().front().bounds,
              (Rect{0, 0, WaylandStack::monitorWidth, WaylandStack::monitorHeight}));
    ASSERT_TRUE(session_->cursorMetadata());
    PortalPointerLocation pointer(*session_);
    PortalEventSink sink(*session_);

    // KWin's screen cast speaks of the pointer only once it moves after the stream started.
    for (int i = 0; !pointer.current() && i < 50; ++i) {
        // The position alternates between 10 and 11, so every round is a real move; repeating one
        // spot might move nothing. If the cast stays silent for all 50 rounds, the loop just ends
        // and the position checks below fail.
        const int x = 10 + i % 2;
        ASSERT_TRUE(sink.post(at(EventKind::Move, {double(x), 10})));
        ASSERT_TRUE(probe_->waitFor("motion " + std::to_string(x) + " 10")) << probe_->seen();
        test::runEventsUntil([&] { return pointer.current().has_value(); }, 100);
    }
    for (const Point p : {Point{200, 300}, Point{1000, 700}}) {
        ASSERT_TRUE(sink.post(at(EventKind::Move, p)));
        // The coordinates are cut to int because the probe writes whole numbers, as in "motion 200
        // 300".
        EXPECT_TRUE(
            probe_->waitFor("motion " + std::to_string(int(p.x)) + " " + std::to_string(int(p.y))))
            << probe_->seen();
        // An empty position compares unequal to any point, so the wait also covers a cast that has
        // not spoken yet.
        EXPECT_TRUE(test::runEventsUntil([&] { return pointer.current() == p; }, deadlineMs))
            << "seen at " << shown(pointer.current());
    }
    // The last move ended at 1000,700, so a press seen at 300,310 shows that a button event
    // carries its own position.
    sink.post(at(EventKind::ButtonDown, {300, 310}, PhysicalButton::Left));
    sink.post(at(EventKind::ButtonUp, {300, 310}, PhysicalButton::Left));
    EXPECT_TRUE(probe_->waitForAll({"button press 1 300 310", "button release 1 300 310"}))
        << probe_->seen();
    sink.post(key("KeyA", true));
    sink.post(key("KeyA", false));
    EXPECT_TRUE(probe_->waitForAll({probeKey("KeyA", true), probeKey("KeyA", false)}))
        << probe_->seen();

    // No events run between these two lines: the position must be gone as soon as close returns,
    // even if the session is still closing.
    session_->close();
    EXPECT_EQ(pointer.current(), std::nullopt);
}

// KWin keeps what is held when a session closes, so the helper lets go first: the releases
// it posts right before closing, or before it goes, still arrive.
TEST_F(PortalOnKde, ReleasesPostedAsControlEndsArriveBeforeTheSessionCloses) {
    // The function takes the owning pointer, not the session, so that one of the ways can destroy
    // it.
    struct End {
        const char* what;
        void (*end)(std::unique_ptr<PortalSession>&);
    };
    for (const End& end :
         {End{"closed", [](std::unique_ptr<PortalSession>& s) { s->close(); }},
          End{"the helper leaves", [](std::unique_ptr<PortalSession>& s) { s.reset(); }}}) {
        SCOPED_TRACE(end.what);
        if (!session_) {
            // An ASSERT inside SetUp only returns from SetUp, so the macro is needed to stop this
            // test when no session was granted.
            ASSERT_NO_FATAL_FAILURE(SetUp());
        }
        // Nothing is posted through this sink after end.end, which in the second round destroys
        // the session it was built on.
        PortalEventSink sink(*session_);
        ASSERT_TRUE(sink.post(key(test::heldKey, true)));
        ASSERT_TRUE(sink.post(at(EventKind::ButtonDown, test::heldButtonAt, PhysicalButton::Left)));
        // Both must be seen as held first, or the releases below would have nothing to let go of.
        ASSERT_TRUE(probe_->waitForAll({probeKey(test::heldKey, true), "button press 1 500 500"}))
            << probe_->seen();
        ASSERT_TRUE(sink.post(key(test::heldKey, false)));
        ASSERT_TRUE(sink.post(at(EventKind::ButtonUp, test::heldButtonAt, PhysicalButton::Left)));
        // There is deliberately no wait after the two posts: the releases have to survive an end
        // that follows at once.
        end.end(session_);
        EXPECT_TRUE(
            probe_->waitForAll({probeKey(test::heldKey, false), "button release 1 500 500"}))
            << probe_->seen();
        // After a close the session object is kept until it has finished closing, so that this
        // round tests close and not destruction.
        if (session_) {
            EXPECT_TRUE(test::runEventsUntil([this] { return !session_->closing(); }, deadlineMs));
        }
        // A null session_ makes the next round call SetUp.
        session_.reset();
    }
}

// A portal that goes ends its sessions without a word; the helper hears it from the bus.
TEST_F(PortalOnKde, ASessionEndsWhenThePortalGoes) {
    PortalSession& s = *session_;
    stack_->stopPortal();
    EXPECT_TRUE(test::runEventsUntil([&s] { return s.state() == PortalSession::State::Closed; },
                                     deadlineMs));
    PortalEventSink sink(s);
    // A closed session refuses input through the return value of post.
    EXPECT_FALSE(sink.post(key("KeyA", true)));
    // The desktop is shared by the suite, so later tests need the portal back.
    stack_->startPortal();
}

// A new visit's session may start while the last one still delivers its releases.
TEST_F(PortalOnKde, ASessionStartedAsTheLastClosesGetsItsOwnInput) {
    PortalEventSink sink(*session_);
    ASSERT_TRUE(sink.post(key(test::heldKey, true)));
    ASSERT_TRUE(probe_->waitFor(probeKey(test::heldKey, true))) << probe_->seen();
    ASSERT_TRUE(sink.post(key(test::heldKey, false)));
    session_->close();
    // The same object starts again with no events run in between, so the old session's key release
    // is still to be delivered while the new one is being set up.
    session_->start({});
    EXPECT_TRUE(probe_->waitFor(probeKey(test::heldKey, false))) << probe_->seen();
    PortalSession& s = *session_;
    ASSERT_TRUE(test::runEventsUntil([&s] { return s.state() == PortalSession::State::Granted; },
                                     deadlineMs));
    // The sink made before the close is used again: it follows the session object into its second
    // grant.
    ASSERT_TRUE(sink.post(key("KeyA", true)));
    ASSERT_TRUE(sink.post(key("KeyA", false)));
    EXPECT_TRUE(probe_->waitForAll({probeKey("KeyA", true), probeKey("KeyA", false)}))
        << probe_->seen();
}

}  // namespace
}  // namespace vornik
