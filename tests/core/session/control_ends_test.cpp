// Every way out of active control lets go of what the technician holds before anything else
// happens, stops the pointer reports and lowers the windows.
#include <functional>
#include <string>
#include <vector>

#include "fakes/controller_fixture.h"
#include "fakes/held_tracking_sink.h"
#include "core/session/texts.h"

namespace vornik {
namespace {

using nlohmann::json;

// One way out of active control and the phase it must leave behind. end receives the fixture
// itself, so a row can act as the user through the controller, or as the service through a frame
// or a failing connection.
struct Cause {
    const char* what;
    std::function<void(ControllerTest&)> end;
    Phase expected;
};

// The phase that toActive reaches. Shutdown is expected to let go of the input and yet leave this
// phase as it was.
const Phase stillActive = phase::Active{"Ann",
                                        "display 2560\u00D7"
                                        "1440",
                                        ""};

// For an error, retry decides where the user lands: with it the phase is NeedCode, without it
// Failed. An error's message passes through text::outside before it is shown, while the reason in
// unbound is a code that text::reasonText turns into a sentence.
std::vector<Cause> causes() {
    return {
        {"unbound with a reason",
         [](ControllerTest& t) {
             t.serviceSends(R"({"type": "unbound", "reason": "tech-stopped"})");
         },
         phase::Ended{text::reasonText("tech-stopped", "Ann")}},
        {"stop", [](ControllerTest& t) { t.controller->stop(); },
         phase::Ended{text::stopped}},
        {"connection failure", [](ControllerTest& t) { t.connectionFails(); },
         phase::Ended{text::connectionLost}},
        {"error",
         [](ControllerTest& t) {
             t.serviceSends(R"({"type": "error", "message": "Visit closed."})");
         },
         phase::Failed{text::outside("Visit closed.")}},
        {"error with retry",
         [](ControllerTest& t) {
             t.serviceSends(R"({"type": "error", "message": "Visit closed.", "retry": true})");
         },
         phase::NeedCode{text::outside("Visit closed.")}},
        {"offer",
         [](ControllerTest& t) { t.serviceSends(R"({"type": "offer", "techName": "Cy"})"); },
         phase::Offer{"Cy", "", ""}},
        {"need-code", [](ControllerTest& t) { t.serviceSends(R"({"type": "need-code"})"); },
         phase::NeedCode{}},
        {"shutdown", [](ControllerTest& t) { t.controller->shutdown(); }, stillActive},
    };
}

TEST_F(ControllerTest, EveryEndOfControlReleasesFirstStopsReportsAndLowersTheWindows) {
    for (const Cause& cause : causes()) {
        SCOPED_TRACE(cause.what);
        // The previous cause has taken its controller out of control, so each one starts with its
        // own.
        controller = Controller::create(services(sink), settings());
        toActive();
        ASSERT_EQ(windowLevels.level, WindowLevel::Floating);
        ASSERT_TRUE(controller->isReportingPointer());
        // Two keys and two mouse buttons go down and are not lifted. They would stay pressed on
        // the user's machine if control ended without releasing them.
        for (const char* frame : {R"({"t": "key", "code": "ControlLeft", "down": true})",
                                  R"({"t": "key", "code": "KeyC", "down": true})",
                                  R"({"t": "down", "b": 0, "x": 0.5, "y": 0.5})",
                                  R"({"t": "down", "b": 3, "x": 0.5, "y": 0.5})"}) {
            serviceSends(std::string(R"({"type": "input", "e": )") + frame + "}");
        }

        HeldTrackingSink held;
        // The presses were posted before the hook below is set, so they are replayed by hand. The
        // two ASSERTs make sure there is something to let go; without them the emptiness checks at
        // the end would prove nothing.
        for (const SyntheticEvent& e : sink.events) held.post(e);
        ASSERT_EQ(held.keys.size(), 2u);
        ASSERT_EQ(held.buttons.size(), 2u);
        const FakeConnection& during = connection();
        const std::size_t sentBefore = during.sent.size();
        std::vector<std::size_t> sentAtEachEvent;
        std::vector<std::size_t> publishedAtEachEvent;
        const std::size_t publishedBefore = published.size();
        // Runs inside each post and notes how much had been sent and published at that very
        // moment. If a release came after the message to the service or after the new phase, its
        // entry would be higher than the count taken beforehand.
        sink.onPost = [&](const SyntheticEvent& e) {
            held.post(e);
            sentAtEachEvent.push_back(during.sent.size());
            publishedAtEachEvent.push_back(published.size());
        };

        cause.end(*this);
        // The hook holds references to locals of this loop pass, so it must be removed before they
        // go out of scope.
        sink.onPost = nullptr;

        EXPECT_TRUE(held.keys.empty());
        EXPECT_TRUE(held.buttons.empty());
        // Nothing reached the service or the window before everything was let go.
        EXPECT_EQ(sentAtEachEvent, std::vector<std::size_t>(4, sentBefore));
        // The length matters as well as the values: exactly four events, one release for each held
        // key and button, with none missing or repeated.
        EXPECT_EQ(publishedAtEachEvent, std::vector<std::size_t>(4, publishedBefore));
        EXPECT_FALSE(controller->isReportingPointer());
        EXPECT_EQ(windowLevels.level, WindowLevel::Normal);
        EXPECT_EQ(controller->phase(), cause.expected);

        // Nothing replayed afterwards, and nothing reported.
        const std::size_t events = sink.events.size();
        // A connection can outlive control, as it does for a moment after a stop, and a late input
        // frame may still arrive on it. Such a frame must not press KeyD.
        if (controller->isConnected()) {
            serviceSends(R"({"type": "input", "e": {"t": "key", "code": "KeyD", "down": true}})");
        }
        // Lets time pass, so that a timer left running would show itself in the two checks below.
        scheduler.advance(1);
        EXPECT_EQ(sink.events.size(), events);
        for (const json& m : sentOn(during)) EXPECT_NE(m["type"], "pointer");
    }
}

// A desktop's own "stop sharing" takes the permission back: the person stopped control.
TEST_F(ControllerTest, APermissionTheSystemTakesBackEndsControlAsAStop) {
    toActive();
    serviceSends(R"({"type": "input", "e": {"t": "key", "code": "ShiftLeft", "down": true}})");
    HeldTrackingSink held;
    // The hook catches the release that revoke causes, while the earlier press is replayed
    // straight into held on the next line.
    sink.onPost = [&](const SyntheticEvent& e) { held.post(e); };
    for (const SyntheticEvent& e : sink.events) held.post(e);
    // The call comes from the system, not from the user or the service, yet it must end like
    // stop(): the keys are let go, the sentence is the same and a stop message is the last one
    // sent.
    permission.revoke();
    sink.onPost = nullptr;
    EXPECT_TRUE(held.keys.empty());
    EXPECT_EQ(controller->phase(), Phase{phase::Ended{text::stopped}});
    EXPECT_EQ(sentTypes().back(), "stop");
    EXPECT_EQ(windowLevels.level, WindowLevel::Normal);

    // Outside control it changes nothing.
    controller = Controller::create(services(sink), settings());
    // Only an offer is open here, so the same revoke must neither publish nor send anything.
    toOffer();
    published.clear();
    permission.revoke();
    EXPECT_TRUE(published.empty());
    EXPECT_EQ(sentTypes(), std::vector<std::string>{"hello"});
}

TEST_F(ControllerTest, AfterStopOnlyUnboundIsActedOnUntilTheClose) {
    struct Row {
        const char* what;
        const char* frame;
        Phase expected;
    };
    // Only the last row changes the sentence: the reason given in unbound replaces the one for the
    // user's own stop. Above all, a late bound must not bring control back.
    const Row rows[] = {
        {"offer", R"({"type": "offer", "techName": "Cy"})", phase::Ended{"You stopped control."}},
        {"error", R"({"type": "error", "message": "Gone."})", phase::Ended{"You stopped control."}},
        {"error with retry", R"({"type": "error", "message": "Gone.", "retry": true})",
         phase::Ended{"You stopped control."}},
        {"need-code", R"({"type": "need-code"})", phase::Ended{"You stopped control."}},
        {"bound", R"({"type": "bound"})", phase::Ended{"You stopped control."}},
        {"unbound", R"({"type": "unbound", "reason": "expired"})",
         phase::Ended{"The Vornik session ended."}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        controller = Controller::create(services(sink), settings());
        toActive();
        // The connection stays open for a short while after a stop. The frame arrives 0.1 seconds
        // into that gap, and by 0.3 seconds the connection must be closed.
        controller->stop();
        scheduler.advance(0.1);
        serviceSends(row.frame);
        EXPECT_EQ(controller->phase(), row.expected);
        EXPECT_EQ(windowLevels.level, WindowLevel::Normal);
        scheduler.advance(0.2);
        EXPECT_FALSE(controller->isConnected());
        // Checked again after the close, because the end of the connection must not replace the
        // sentence either.
        EXPECT_EQ(controller->phase(), row.expected);
    }
}

TEST_F(ControllerTest, TheDelayedCloseOfAStopLeavesANewConnectionAlone) {
    toActive();
    // The stop leaves a close waiting in the scheduler, and start opens another connection before
    // it is due. When its time comes, the close may end only the connection it was made for, not
    // the one that is current by then.
    controller->stop();
    scheduler.advance(0.1);
    controller->start();
    FakeConnection& fresh = connection();
    scheduler.advance(1);
    EXPECT_FALSE(fresh.cancelledWith.has_value());
    EXPECT_TRUE(controller->isConnected());
    // Right after a stop an offer is ignored. Acting on this one, up to the bind, shows that the
    // new connection has not inherited that state.
    serviceSends(R"({"type": "offer", "techName": "Cy"})");
    EXPECT_EQ(controller->phase(), Phase{(phase::Offer{"Cy", "", ""})});
    controller->allow();
    EXPECT_EQ(sentTypes(), (std::vector<std::string>{"hello", "bind"}));
}

}  // namespace
}  // namespace vornik
