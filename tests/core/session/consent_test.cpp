/*
 * Drives a Controller from an offer through the user's answer to the system permission, with fakes
 * for the connection, permission, timers and windows. With the permission in place, allow sends
 * bind and goes to Starting; without it, allow prompts and polls once a second until the
 * permission is granted or refused, or the offer is gone. Outcomes are read from the phase, the
 * message types sent and the fakes' counters. The scheduler is a fake too, so a poll ticks just
 * where a test moves the time. Several tests grant the permission late, when it must no longer
 * bind.
 */
#include "fakes/controller_fixture.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/session/texts.h"

namespace vornik {
namespace {

TEST_F(ControllerTest, AllowWithThePermissionBindsAtOnce) {
    toOffer();
    // Taken after toOffer, so that activations on the way to the offer do not count.
    const int activations = windowLevels.activations;
    controller->allow();
    EXPECT_EQ(controller->phase(), Phase{phase::Starting{}});
    EXPECT_EQ(sentTypes(), (std::vector<std::string>{"hello", "bind"}));
    EXPECT_EQ(permission.prompts, 0);
    EXPECT_EQ(windowLevels.activations, activations);
    EXPECT_FALSE(controller->isPollingPermission());
    // The connection's heartbeat alone.
    EXPECT_EQ(scheduler.runningTimers(), 1u);
}

TEST_F(ControllerTest, AllowWithoutThePermissionPollsEverySecond) {
    permission.granted = false;
    toOffer();
    const int activations = windowLevels.activations;
    controller->allow();
    EXPECT_EQ(controller->phase(), Phase{phase::NeedsPermission{}});
    EXPECT_EQ(permission.prompts, 1);
    // Leaves out the checks made within allow itself. From here one is added for each whole
    // second: none at 0.99, one at 1.00 and four at 4.00.
    const int checks = permission.checks;

    scheduler.advance(0.99);
    EXPECT_EQ(permission.checks, checks);
    scheduler.advance(0.01);
    EXPECT_EQ(permission.checks, checks + 1);
    scheduler.advance(3);
    EXPECT_EQ(permission.checks, checks + 4);
    EXPECT_EQ(sentTypes(), std::vector<std::string>{"hello"});

    // The next tick finds the grant and sends the bind that allow held back. It also activates the
    // app once, which allow does not do when the permission is already there.
    permission.granted = true;
    scheduler.advance(1);
    EXPECT_EQ(controller->phase(), Phase{phase::Starting{}});
    EXPECT_EQ(sentTypes(), (std::vector<std::string>{"hello", "bind"}));
    EXPECT_EQ(windowLevels.activations, activations + 1);
    EXPECT_FALSE(controller->isPollingPermission());
    // The poll has done its work; further seconds must not send a second bind.
    scheduler.advance(5);
    EXPECT_EQ(sentTypes(), (std::vector<std::string>{"hello", "bind"}));
}

TEST_F(ControllerTest, SecondAllowReplacesThePoll) {
    permission.granted = false;
    toOffer();
    controller->allow();
    scheduler.advance(0.5);
    // The second allow starts a new full second at 0.5, so its poll is due at 1.5, while the first
    // would have been due at 1.0. At 1.1 nothing has been checked yet, and at 1.5 exactly one
    // check has been made.
    controller->allow();
    // One poll, beside the connection's heartbeat.
    EXPECT_EQ(scheduler.runningTimers(), 2u);
    EXPECT_EQ(permission.prompts, 2);
    const int checks = permission.checks;
    scheduler.advance(0.6);  // the first poll would have ticked here
    EXPECT_EQ(permission.checks, checks);
    scheduler.advance(0.4);
    EXPECT_EQ(permission.checks, checks + 1);
}

TEST_F(ControllerTest, ClosingStopsThePoll) {
    struct Row {
        const char* what;
        std::function<void(ControllerTest&)> close;
    };
    const Row rows[] = {
        {"unbound", [](ControllerTest& t) { t.serviceSends(R"({"type": "unbound"})"); }},
        {"new start", [](ControllerTest& t) { t.controller->start(); }},
        {"shutdown", [](ControllerTest& t) { t.controller->shutdown(); }},
        {"decline", [](ControllerTest& t) { t.controller->decline(); }},
        {"lost connection", [](ControllerTest& t) { t.connectionFails(); }},
        {"another offer",
         [](ControllerTest& t) { t.serviceSends(R"({"type": "offer", "techName": "Cy"})"); }},
        {"need-code", [](ControllerTest& t) { t.serviceSends(R"({"type": "need-code"})"); }},
        {"error with retry",
         [](ControllerTest& t) {
             t.serviceSends(R"({"type": "error", "message": "Gone.", "retry": true})");
         }},
        {"error", [](ControllerTest& t) { t.serviceSends(R"({"type": "error"})"); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        permission.granted = false;
        toOffer();
        controller->allow();
        // Kept before the close, because a new start opens another connection and connection()
        // then returns that one. The bind must be missing from the connection that was waiting.
        FakeConnection& polled = connection();
        row.close(*this);
        // The phase after the close differs from row to row, so it is recorded here. A poll still
        // alive would find the grant within the next three seconds and change it to Starting.
        const Phase after = controller->phase();
        permission.granted = true;
        scheduler.advance(3);
        EXPECT_FALSE(controller->isPollingPermission());
        EXPECT_EQ(controller->phase(), after);
        for (const auto& m : sentOn(polled)) EXPECT_NE(m["type"], "bind");
    }
}

TEST_F(ControllerTest, DeclineTellsTheServiceThenCloses) {
    toOffer();
    controller->decline();
    EXPECT_EQ(sentTypes(), (std::vector<std::string>{"hello", "decline"}));
    EXPECT_EQ(connection().cancelledWith, 1000);
    EXPECT_EQ(controller->phase(),
              Phase{phase::Ended{"You didn't allow control. Nothing was changed."}});
    // Running what the close left queued must not replace the sentence, for instance with the one
    // for a lost connection.
    scheduler.runPending();
    EXPECT_FALSE(controller->isConnected());
    EXPECT_EQ(controller->phase(),
              Phase{phase::Ended{"You didn't allow control. Nothing was changed."}});
}

TEST_F(ControllerTest, OpeningSettingsChangesNothing) {
    permission.granted = false;
    toOffer();
    controller->allow();
    // Cleared so that anything published from here on comes from opening the settings.
    published.clear();
    controller->openAccessibilitySettings();
    EXPECT_EQ(permission.settingsOpened, 1);
    EXPECT_TRUE(published.empty());
    EXPECT_TRUE(controller->isPollingPermission());
}

// The permission the user gave was for one technician; a later one asks anew.
TEST_F(ControllerTest, AGrantAfterAnotherOfferNeverBindsWithoutItsOwnAllow) {
    permission.granted = false;
    toOffer();
    controller->allow();
    scheduler.advance(0.5);
    // This offer arrives halfway through the first poll's second. The next advance reaches 1.0,
    // where that poll would have ticked and found the grant; neither there nor in the three
    // seconds after may a bind go out.
    serviceSends(R"({"type": "offer", "techName": "Cy", "customer": "Bo", "code": "654321"})");
    permission.granted = true;
    scheduler.advance(0.5);
    scheduler.advance(3);
    EXPECT_EQ(sentTypes(), std::vector<std::string>{"hello"});
    EXPECT_EQ(controller->phase(), Phase{(phase::Offer{"Cy", "Bo", "654321"})});
    EXPECT_FALSE(controller->isPollingPermission());
    controller->allow();
    EXPECT_EQ(sentTypes(), (std::vector<std::string>{"hello", "bind"}));
}

// The check runs in the timer's own tick, so nothing is left queued to bring a closed
// session back.
TEST_F(ControllerTest, NoPermissionCheckActsAfterTheClose) {
    permission.granted = false;
    toOffer();
    controller->allow();
    // Fires the tick without the permission and leaves the queue for runPending below. The decline
    // and then the grant fall in between, so a check that the tick had merely queued would find
    // the grant and revive the session.
    scheduler.fireTimers(1.0);
    controller->decline();
    permission.granted = true;
    scheduler.runPending();
    EXPECT_EQ(controller->phase(),
              Phase{phase::Ended{"You didn't allow control. Nothing was changed."}});
    // A grant acted on would activate the app once more and make this 2.
    EXPECT_EQ(windowLevels.activations, 1);
}

// The system may refuse at once (no way to post input here) or later, while the permission
// screen waits (the desktop's own dialog cancelled, or shared without control).
TEST_F(ControllerTest, ARefusedPermissionDeclinesWithWhatHappened) {
    struct Row {
        PermissionRefusal why;
        bool atOnce;
        std::string_view sentence;
    };
    const std::vector<Row> rows = {
        {PermissionRefusal::NotOffered, true, text::inputNotOffered},
        {PermissionRefusal::NotOffered, false, text::inputNotOffered},
        {PermissionRefusal::Declined, false, text::declined},
        {PermissionRefusal::InputNotShared, false, text::inputNotShared},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.sentence) + (row.atOnce ? " at once" : " later"));
        permission.granted = false;
        // A refusal set before allow ends the session within that call; one set later is found by
        // the next tick. The first second without a refusal must leave the session waiting, since
        // a permission not yet granted is not the same as one refused.
        permission.refused = row.atOnce ? std::optional(row.why) : std::nullopt;
        toOffer();
        controller->allow();
        if (!row.atOnce) {
            EXPECT_EQ(controller->phase(), Phase{phase::NeedsPermission{}});
            scheduler.advance(1);
            EXPECT_EQ(controller->phase(), Phase{phase::NeedsPermission{}});
            permission.refused = row.why;
            scheduler.advance(1);
        }
        EXPECT_EQ(controller->phase(), Phase{phase::Ended{row.sentence}});
        // The service hears the same decline whatever the reason; only the sentence shown to the
        // user tells the cases apart.
        EXPECT_EQ(sentTypes(), (std::vector<std::string>{"hello", "decline"}));
        EXPECT_FALSE(controller->isPollingPermission());
        EXPECT_FALSE(controller->isConnected());
        // Zero, so the connection's heartbeat has stopped along with the poll.
        EXPECT_EQ(scheduler.runningTimers(), 0u);
    }
}

// What the system lent for control goes back once control can no longer start or has ended,
// and not while it goes on.
TEST_F(ControllerTest, ThePermissionIsGivenBackWhenControlEnds) {
    struct Row {
        const char* what;
        std::function<void(ControllerTest&)> reach;
        std::function<void(ControllerTest&)> end;
    };
    const std::vector<Row> rows = {
        {"stopped while active", [](ControllerTest& t) { t.toActive(); },
         [](ControllerTest& t) { t.controller->shutdown(); }},
        {"connection lost while active", [](ControllerTest& t) { t.toActive(); },
         [](ControllerTest& t) { t.connectionFails(); }},
        {"connection lost while starting", [](ControllerTest& t) { t.toStarting(); },
         [](ControllerTest& t) { t.connectionFails(); }},
        {"unbound", [](ControllerTest& t) { t.toActive(); },
         [](ControllerTest& t) { t.serviceSends(R"({"type": "unbound", "reason": "ended"})"); }},
        {"connection lost while waiting for the permission",
         [](ControllerTest& t) {
             t.permission.granted = false;
             t.toStarting();
         },
         [](ControllerTest& t) { t.connectionFails(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        controller = Controller::create(services(sink), settings());
        permission.granted = true;
        // Reset after the previous row's controller has been replaced, so that a release on that
        // occasion would not count for this row.
        permission.releases = 0;
        row.reach(*this);
        EXPECT_EQ(permission.releases, 0);
        // The row that waits for the permission needs this grant and one tick before its bind goes
        // out. Then bound arrives, and still nothing may be given back.
        permission.granted = true;
        scheduler.advance(1);
        serviceSends(R"({"type": "bound", "screen": {"width": 2560, "height": 1440}})");
        EXPECT_EQ(permission.releases, 0);
        row.end(*this);
        // Exactly 1, so that neither a forgotten release nor a repeated one passes.
        EXPECT_EQ(permission.releases, 1);
    }
}

}  // namespace
}  // namespace vornik
