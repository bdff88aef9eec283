/*
 * These tests drive a Controller from the outside: the service's side is played by JSON frames,
 * time by a scheduler that moves only when told, and the system by fake displays, markers,
 * permission and window levels. A test brings the session to a phase, sends a frame or calls the
 * controller, then compares the phase, the list of published phases, the frames sent and the
 * events that reached the sink. Rows of a table share these fakes even where each row gets a new
 * controller, so a changed fake has to be set back. The last tests check the sentences shown to
 * the person.
 */
#include <algorithm>
#include <functional>

#include "core/input/display_marker.h"
#include "core/input/key_codes.h"
#include "core/session/texts.h"
#include "fakes/controller_fixture.h"
#include "fakes/synthetic_events.h"

namespace vornik {
namespace {

using nlohmann::json;

// The outcome of a connection that fails before control has begun: Failed, where the same drop
// during control gives Ended.
const Phase cantReach =
    phase::Failed{"Can't reach Vornik. Check your internet connection and try again."};
// The outcome of a drop while control is active. Phases compare by kind as well as text, so this
// never equals a Failed phase.
const Phase connectionLost = phase::Ended{"The connection to Vornik was lost, so control stopped."};
// The build's words for the person's computer.
const std::string computer(text::thisComputer());

TEST_F(ControllerTest, StartsConnectingAndSaysHelloFirst) {
    EXPECT_EQ(controller->phase(), Phase{phase::Connecting{}});
    EXPECT_TRUE(connector.connections.empty());

    controller->start();
    ASSERT_EQ(connector.connections.size(), 1u);
    EXPECT_EQ(connection().url, "wss://service.example/ws/helper");
    EXPECT_EQ(connection().maxMessageSize, 65536u);
    EXPECT_EQ(
        sent(),
        (std::vector<json>{{{"type", "hello"}, {"platform", "linux"}, {"version", "1.2.3"}}}));
    EXPECT_TRUE(connection().hasPendingReceive());
    // Exactly one Connecting has been recorded, although the phase was already Connecting before
    // start().
    EXPECT_EQ(published, std::vector<Phase>{phase::Connecting{}});

    // Ten silent seconds change nothing here, because the 8 s limit on silence counts only once
    // the service has spoken for the first time.
    scheduler.advance(10);
    EXPECT_EQ(controller->phase(), Phase{phase::Connecting{}});
    serviceSends(R"({"type": "need-code"})");
    EXPECT_EQ(controller->phase(), Phase{phase::NeedCode{}});
}

TEST_F(ControllerTest, PhaseEquality) {
    // No message and an empty message are different states, so the entry screen can tell "nothing
    // to say" from "said nothing".
    EXPECT_NE(Phase{phase::NeedCode{}}, Phase{phase::NeedCode{""}});
    EXPECT_EQ(Phase{phase::NeedCode{"x"}}, Phase{phase::NeedCode{"x"}});
    // The same text under another kind of phase is not equal.
    EXPECT_NE(Phase{phase::Ended{"x"}}, Phase{phase::Failed{"x"}});
    EXPECT_NE(Phase{(phase::Offer{"a", "b", "c"})}, Phase{(phase::Offer{"a", "b", "d"})});
}

TEST_F(ControllerTest, EveryAssignmentIsPublished) {
    toNeedCode();
    published.clear();
    // Neither frame changes the phase, yet each is published: listeners see assignments, not
    // differences, and must cope with repeats.
    serviceSends(R"({"type": "need-code"})");
    serviceSends(R"({"type": "need-code"})");
    EXPECT_EQ(published, (std::vector<Phase>{phase::NeedCode{}, phase::NeedCode{}}));
}

// Each row: the phase the session is brought to, one frame from the service, the result.
TEST_F(ControllerTest, ServiceMessagesByPhase) {
    struct Row {
        const char* what;
        std::function<void(ControllerTest&)> reach;
        std::string frame;
        Phase expected;
    };
    const auto needCode = [](ControllerTest& t) { t.toNeedCode(); };
    const auto offer = [](ControllerTest& t) { t.toOffer(); };
    const auto starting = [](ControllerTest& t) { t.toStarting(); };
    const auto active = [](ControllerTest& t) { t.toActive(); };
    // The less obvious rows: a marker outranks the size, so marker 0 with 1280 by 720 still picks
    // the 1920 by 1080 display. A retry sent as the text "true" does not count as true, so that
    // error is final. A bound frame before the person has consented, or on the entry screen,
    // leaves the phase as it was, while need-code and offer are obeyed even during control.
    // Unreadable or unknown frames change nothing.
    const Row rows[] = {
        {"offer", needCode,
         R"({"type": "offer", "techName": "Ann", "customer": "Bo", "code": "1"})",
         phase::Offer{"Ann", "Bo", "1"}},
        {"offer without members", needCode, R"({"type": "offer"})",
         phase::Offer{"A technician", "", ""}},
        {"need-code while active", active, R"({"type": "need-code"})", phase::NeedCode{}},
        {"offer while active", active, R"({"type": "offer", "techName": "Cy"})",
         phase::Offer{"Cy", "", ""}},
        {"error with retry", needCode,
         R"({"type": "error", "message": "No such number.", "retry": true})",
         phase::NeedCode{text::outside("No such number.")}},
        {"error", offer, R"({"type": "error", "message": "Gone."})", phase::Failed{text::outside("Gone.")}},
        {"error, retry as text", needCode, R"({"type": "error", "retry": "true"})",
         phase::Failed{text::outside("Something went wrong.")}},
        {"bound while starting", starting,
         R"({"type": "bound", "screen": {"width": 2560, "height": 1440}})",
         phase::Active{"Ann",
                       "display 2560\u00D7"
                       "1440",
                       ""}},
        {"bound again, size of no display", active, R"({"type": "bound"})",
         phase::Active{"Ann", std::string(text::findingDisplay), ""}},
        {"bound again, by marker", active,
         R"({"type": "bound", "screen": {"width": 1280, "height": 720, "marker": 0}})",
         phase::Active{"Ann",
                       "display 1920\u00D7"
                       "1080",
                       ""}},
        {"bound before consent", offer, R"({"type": "bound"})",
         phase::Offer{"Ann", "Bo", "123456"}},
        {"bound on the entry screen", needCode, R"({"type": "bound"})", phase::NeedCode{}},
        {"unbound", active, R"({"type": "unbound", "reason": "tech-stopped"})",
         phase::Ended{text::reasonText("tech-stopped", "Ann")}},
        {"unbound without reason", active, R"({"type": "unbound"})",
         phase::Ended{"Control ended."}},
        {"unbound before control", offer, R"({"type": "unbound", "reason": "expired"})",
         phase::Ended{"The Vornik session ended."}},
        {"unknown kind", needCode, R"({"type": "Need-Code"})", phase::NeedCode{}},
        {"not json", offer, "{", phase::Offer{"Ann", "Bo", "123456"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row starts from a new controller, so the phase, technician's name and connection of
        // the row before cannot leak into it.
        controller = Controller::create(services(sink), settings());
        row.reach(*this);
        serviceSends(row.frame);
        EXPECT_EQ(controller->phase(), row.expected);
    }
}

TEST_F(ControllerTest, OfferNamesTheTechnicianAndComesToTheFront) {
    toNeedCode();
    serviceSends(R"({"type": "offer"})");
    EXPECT_EQ(controller->techName(), "A technician");
    EXPECT_EQ(windowLevels.activations, 1);
    // Consent has to come before the bound frame, which is ignored while the phase is still Offer.
    controller->allow();
    // Without a screen size no display can be matched, so control becomes Active with the note
    // that the display is still being sought.
    serviceSends(R"({"type": "bound"})");
    EXPECT_EQ(controller->phase(),
              Phase{(phase::Active{"A technician", std::string(text::findingDisplay), ""})});
    serviceSends(R"({"type": "unbound", "reason": "tech-stopped"})");
    EXPECT_EQ(controller->phase(),
              Phase{phase::Ended{text::reasonText("tech-stopped", "A technician")}});
}

TEST_F(ControllerTest, ActiveControlFloatsAndReplaysInput) {
    toActive();
    EXPECT_EQ(windowLevels.level, WindowLevel::Floating);
    // The bounds are those of the second display, which begins at x 1920, to the right of the
    // first.
    EXPECT_EQ(controller->injector().bounds(), (Rect{1920, 0, 2560, 1440}));
    serviceSends(R"({"type": "input", "e": {"t": "move", "x": 0, "y": 0}})");
    // An input whose "e" is not an object is dropped when it is read, so only the move above
    // reaches the sink.
    serviceSends(R"({"type": "input", "e": "move"})");
    ASSERT_EQ(sink.events.size(), 1u);
    // Position 0, 0 is the corner of the controlled display, not of the whole desktop, and so
    // lands on 1920, 0.
    EXPECT_EQ(sink.events[0].position, (Point{1920, 0}));
}

// A picture whose size fits no display, or several, could show any of them: each shows its
// marker until the customer page names the one it sees, and no input goes anywhere meanwhile.
TEST_F(ControllerTest, SharedDisplayIsFoundByItsMarker) {
    // A third display with the pixel size of the second makes 2560 by 1440 ambiguous, so the size
    // alone can no longer settle the binding.
    displays.list.push_back({{4480, 0, 2560, 1440}, PixelSize{2560, 1440}});
    toActive();
    const auto found = [](const char* state, double width, double height) {
        return nlohmann::json{{"type", "display"},
                              {"state", state},
                              {"width", width},
                              {"height", height}};
    };
    // The size is 0 by 0 as long as no display has been chosen.
    EXPECT_EQ(sent().back(), found("finding", 0, 0));
    // Only the two displays that fit the size are marked. A marker carries its display's index in
    // the list, here 1 and 2, and the page answers with that number.
    EXPECT_EQ(markers.shown, (std::vector<DisplayMarker>{markerFor(1, displays.list[1].bounds),
                                                         markerFor(2, displays.list[2].bounds)}));
    serviceSends(R"({"type": "input", "e": {"t": "move", "x": 0, "y": 0}})");
    EXPECT_TRUE(sink.events.empty());
    // The ignored move leaves no pointer position behind either, so nothing can be reported from
    // it later.
    EXPECT_EQ(controller->lastPointer(), std::nullopt);

    // Both displays still fit this size; the marker alone decides, and index 2 is the display that
    // begins at x 4480.
    serviceSends(R"({"type": "bound", "screen": {"width": 2560, "height": 1440, "marker": 2}})");
    EXPECT_EQ(sent().back(), found("shown", 2560, 1440));
    EXPECT_TRUE(markers.shown.empty());
    EXPECT_EQ(controller->injector().bounds(), (Rect{4480, 0, 2560, 1440}));
    serviceSends(R"({"type": "input", "e": {"t": "move", "x": 0, "y": 0}})");
    ASSERT_EQ(sink.events.size(), 1u);
    EXPECT_EQ(sink.events[0].position, (Point{4480, 0}));
    // The search of the first binding ended with it.
    scheduler.advance(10);
    // Other kinds of message may be sent in between, so only the display messages are gathered and
    // compared.
    std::vector<nlohmann::json> told;
    for (const nlohmann::json& m : sent()) {
        if (m["type"] == "display") told.push_back(m);
    }
    EXPECT_EQ(told, (std::vector<nlohmann::json>{found("finding", 0, 0), found("shown", 2560, 1440)}));
}

TEST_F(ControllerTest, SharedDisplayNotFoundIsToldAndControlsNothing) {
    toStarting();
    // This size fits neither of the two displays, so both are candidates and both show a marker.
    serviceSends(R"({"type": "bound", "screen": {"width": 1280, "height": 720}})");
    ASSERT_EQ(markers.shown.size(), 2u);
    // The waits stop at 4.9 s and 5.1 s, one on each side of the 5 s limit. Together they stay
    // below the 8 s of silence that would end control for another reason.
    scheduler.advance(4.9);
    EXPECT_EQ(sent().back()["state"], "finding");
    scheduler.advance(0.2);
    EXPECT_EQ(sent().back()["state"], "unknown");
    EXPECT_TRUE(markers.shown.empty());
    EXPECT_EQ(controller->phase(),
              Phase{(phase::Active{"Ann", std::string(text::displayNotFound), ""})});
    // The phase is Active, but without a chosen display there is nowhere to put the click, so it
    // is dropped rather than sent to a default display.
    serviceSends(R"({"type": "input", "e": {"t": "down", "b": 0, "x": 0.5, "y": 0.5}})");
    EXPECT_TRUE(sink.events.empty());
}

// Where no marker can be shown, nothing can tell such displays apart: that is said at once
// rather than after a search for markers that never show.
TEST_F(ControllerTest, SharedDisplayNoMarkerCanTellIsToldAtOnce) {
    markers.showable = false;
    toStarting();
    serviceSends(R"({"type": "bound", "screen": {"width": 1280, "height": 720}})");
    // No time has been advanced: the answer comes while the bound frame is being handled.
    EXPECT_EQ(sent().back()["state"], "unknown");
    EXPECT_EQ(controller->phase(),
              Phase{(phase::Active{"Ann", std::string(text::displayNotFound), ""})});
    serviceSends(R"({"type": "input", "e": {"t": "down", "b": 0, "x": 0.5, "y": 0.5}})");
    EXPECT_TRUE(sink.events.empty());
    // Waiting past the search limit shows that no timer was started, since a second display
    // message would make the count 2.
    scheduler.advance(10);
    EXPECT_EQ(std::ranges::count_if(sent(),
                                    [](const nlohmann::json& m) { return m["type"] == "display"; }),
              1);
}

TEST_F(ControllerTest, EndOfControlTakesTheMarkersAway) {
    toStarting();
    // With no size given, every display is a candidate, and the search is under way when control
    // ends.
    serviceSends(R"({"type": "bound"})");
    ASSERT_FALSE(markers.shown.empty());
    serviceSends(R"({"type": "unbound", "reason": "tech-stopped"})");
    EXPECT_TRUE(markers.shown.empty());
    // If the search outlived control, its limit would pass here and "unknown" would be the last
    // message instead of "finding".
    scheduler.advance(10);
    EXPECT_EQ(sentTypes().back(), "display");
    EXPECT_EQ(sent().back()["state"], "finding");
}

// The system may drop input the permission allows (Windows, while a program that runs as
// administrator is in front); the active screen says so only while it does, and every event is
// still posted, so control carries on once the person has moved on.
TEST_F(ControllerTest, InputTheSystemDropsIsToldUntilItGoesThroughAgain) {
    toActive();
    // The phase is taken from the controller as it stands, so the test shows that the very same
    // phase comes back once input goes through.
    const phase::Active plain = std::get<phase::Active>(controller->phase());
    // Only the third member differs: the technician and the display note stay on screen beside the
    // warning.
    const phase::Active told{plain.tech, plain.note,
                             text::inputBlocked(InputBlock::ElevatedWindow, "Ann")};
    const auto move = [this] {
        serviceSends(R"({"type": "input", "e": {"t": "move", "x": 0.5, "y": 0.5}})");
    };
    published.clear();
    // Input that goes through normally publishes nothing, so a stream of moves does not redraw the
    // screen.
    move();
    EXPECT_TRUE(published.empty());
    permission.blocked = InputBlock::ElevatedWindow;
    // Two dropped moves in a row publish the warning once: only the change from passing to dropped
    // counts.
    move();
    move();
    EXPECT_EQ(published, std::vector<Phase>{told});
    permission.blocked.reset();
    move();
    EXPECT_EQ(published, (std::vector<Phase>{told, plain}));
    // One move before the block, two during it and one after make 4: a blocked event is still
    // posted.
    EXPECT_EQ(sink.events.size(), 4u);
    EXPECT_EQ(windowLevels.level, WindowLevel::Floating);
    EXPECT_TRUE(controller->isReportingPointer());

    // Stopping while the warning is up must give the plain stopped text, with nothing of the
    // warning carried over.
    permission.blocked = InputBlock::ElevatedWindow;
    move();
    controller->stop();
    EXPECT_EQ(controller->phase(), Phase{phase::Ended{text::stopped}});
}

TEST_F(ControllerTest, InputOutsideActiveControlIsIgnored) {
    toStarting();
    // Consent is given but no bound frame has come, so the key is ignored.
    serviceSends(R"({"type": "input", "e": {"t": "key", "code": "KeyA", "down": true}})");
    serviceSends(R"({"type": "bound"})");
    // Going back to the entry screen withdraws control, so the next key is ignored too and the
    // window drops back to its normal level.
    serviceSends(R"({"type": "need-code"})");
    serviceSends(R"({"type": "input", "e": {"t": "key", "code": "KeyA", "down": true}})");
    EXPECT_TRUE(sink.events.empty());
    EXPECT_EQ(windowLevels.level, WindowLevel::Normal);
    EXPECT_FALSE(controller->isReportingPointer());
}

TEST_F(ControllerTest, UnboundReleasesLowersAndCloses) {
    toActive();
    // The button is left down on purpose: ending control has to send the matching release, or it
    // would stay pressed on the person's computer.
    serviceSends(R"({"type": "input", "e": {"t": "down", "b": 0}})");
    serviceSends(R"({"type": "unbound", "reason": "expired"})");
    EXPECT_EQ(controller->phase(), Phase{phase::Ended{"The Vornik session ended."}});
    EXPECT_TRUE(controller->injector().pressed().buttons().empty());
    EXPECT_EQ(sink.events.back().kind, EventKind::ButtonUp);
    EXPECT_EQ(sink.events.back().button, PhysicalButton::Left);
    EXPECT_EQ(windowLevels.level, WindowLevel::Normal);
    // 1000 is the WebSocket code for a normal closure. Here the close is immediate, while stop()
    // delays it.
    EXPECT_EQ(connection().cancelledWith, 1000);
    EXPECT_FALSE(controller->isReportingPointer());
    // Whatever the close left queued runs now and must not replace the reason already shown.
    scheduler.runPending();
    EXPECT_EQ(controller->phase(), Phase{phase::Ended{"The Vornik session ended."}});
    // Once control has ended a new press is ignored, so the last event is still the release.
    serviceSends(R"({"type": "input", "e": {"t": "down", "b": 0}})");
    EXPECT_EQ(sink.events.back().kind, EventKind::ButtonUp);
    EXPECT_EQ(sink.events.back().button, PhysicalButton::Left);
}

TEST_F(ControllerTest, ErrorWithRetryKeepsTheConnection) {
    toNeedCode();
    serviceSends(R"({"type": "error", "message": "No such number.", "retry": true})");
    // The connection has to stay open, because the corrected number goes out over it.
    EXPECT_FALSE(connection().cancelledWith.has_value());
    controller->submitCode("654 321");
    EXPECT_EQ(sent().back(), (json{{"type", "code"}, {"code", "654321"}}));
    // Sending a number does not clear the earlier error; the text stays until the service answers.
    EXPECT_EQ(controller->phase(), Phase{phase::NeedCode{text::outside("No such number.")}});
}

TEST_F(ControllerTest, ErrorWithoutRetryCloses) {
    toOffer();
    serviceSends(R"({"type": "error", "message": "Gone."})");
    EXPECT_EQ(connection().cancelledWith, 1000);
    // The queued work of the close must not turn the service's own message into the general
    // connection failure.
    scheduler.runPending();
    EXPECT_EQ(controller->phase(), Phase{phase::Failed{text::outside("Gone.")}});
}

TEST_F(ControllerTest, ConnectionFailureByPhase) {
    struct Row {
        const char* what;
        std::function<void(ControllerTest&)> reach;
        Phase expected;
    };
    // Three outcomes: before control a drop is Failed, during control it is Ended with the lost
    // connection, and a session that has already ended keeps its own reason.
    const Row rows[] = {
        {"connecting", [](ControllerTest& t) { t.controller->start(); }, cantReach},
        {"needCode", [](ControllerTest& t) { t.toNeedCode(); }, cantReach},
        {"offer", [](ControllerTest& t) { t.toOffer(); }, cantReach},
        {"needsPermission",
         [](ControllerTest& t) {
             // With the permission withheld, the same steps halt at NeedsPermission instead of
             // Starting.
             t.permission.granted = false;
             t.toStarting();
         },
         cantReach},
        {"starting", [](ControllerTest& t) { t.toStarting(); }, cantReach},
        {"active", [](ControllerTest& t) { t.toActive(); }, connectionLost},
        {"ended by stop, before the delayed close",
         [](ControllerTest& t) {
             t.toActive();
             t.controller->stop();
         },
         phase::Ended{"You stopped control."}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The permission fake is shared by the rows, so the refusal made by one row is undone
        // before the next.
        permission.granted = true;
        controller = Controller::create(services(sink), settings());
        row.reach(*this);
        connectionFails();
        EXPECT_EQ(controller->phase(), row.expected);
        EXPECT_EQ(windowLevels.level, WindowLevel::Normal);
        // Whatever the phase was, a failure must leave no connection, permission poll or pointer
        // report running.
        EXPECT_FALSE(controller->isConnected());
        EXPECT_FALSE(controller->isPollingPermission());
        EXPECT_FALSE(controller->isReportingPointer());
    }
}

TEST_F(ControllerTest, LostConnectionDuringControlReleasesFirst) {
    toActive();
    serviceSends(R"({"type": "input", "e": {"t": "key", "code": "ShiftLeft", "down": true}})");
    connectionFails();
    EXPECT_EQ(controller->phase(), connectionLost);
    EXPECT_TRUE(controller->injector().pressed().keys().empty());
    // The last event is the release of the held Shift key; without it, the person's own typing
    // would go on as if Shift were down.
    EXPECT_EQ(sink.events.back(), key(EventKind::KeyUp, keyNamed("ShiftLeft").value()));
}

TEST_F(ControllerTest, TryAgainOpensANewConnectionAndDropsTheOldOnesAnswers) {
    toNeedCode();
    connectionFails();
    const std::shared_ptr<FakeConnection> old = connector.connections.back();
    // The count is taken before the restart, to show that start() does not ask the failed
    // connection for another frame.
    const int oldReceives = old->receives;
    controller->start();
    EXPECT_EQ(connector.connections.size(), 2u);
    EXPECT_FALSE(old->cancelledWith.has_value());  // a failed connection is not touched again
    EXPECT_EQ(old->receives, oldReceives);
    // Only the newest connection's frames are listed, so a single hello shows that the new session
    // began from the start.
    EXPECT_EQ(sentTypes(), std::vector<std::string>{"hello"});
    EXPECT_EQ(controller->phase(), Phase{phase::Connecting{}});
}

TEST_F(ControllerTest, AnswerQueuedBeforeARestartIsDropped) {
    toNeedCode();
    const std::shared_ptr<FakeConnection> old = connector.connections.back();
    // The frame is only queued here; it is handled when the scheduler next runs.
    old->deliverText(R"({"type": "offer", "techName": "Late"})");
    controller->start();  // runs before the queued answer
    // The old offer is handled now, with the new connection in place. Were it not dropped, the
    // phase would be Offer and the name "Late".
    scheduler.runPending();
    EXPECT_EQ(controller->phase(), Phase{phase::Connecting{}});
    // A connection that was still alive is closed when it is replaced, unlike one that had already
    // failed.
    EXPECT_EQ(old->cancelledWith, 1000);
    EXPECT_EQ(controller->techName(), "");
}

TEST_F(ControllerTest, BinaryFramesAreSkipped) {
    controller->start();
    // The content would be a valid need-code message, so it is the kind of frame alone that makes
    // it skipped.
    connection().deliver(Answer::Kind::Binary, R"({"type": "need-code"})");
    scheduler.runPending();
    EXPECT_EQ(controller->phase(), Phase{phase::Connecting{}});
    // A text frame after it is still read, so skipping must not stop the receiving.
    serviceSends(R"({"type": "need-code"})");
    EXPECT_EQ(controller->phase(), Phase{phase::NeedCode{}});
}

TEST_F(ControllerTest, SubmitCode) {
    struct Row {
        const char* typed;
        std::optional<std::string> sentCode;
    };
    const Row rows[] = {
        {"123456", "123456"},
        {"123 456", "123456"},
        {" 123-456 ", "123456"},
        {"12345", std::nullopt},
        {"1234567", std::nullopt},
        {"\uFF11\uFF12\uFF13\uFF14\uFF15\uFF16", "\uFF11\uFF12\uFF13\uFF14\uFF15\uFF16"},
        {"\u0661\u0662\u0663\u0664\u0665\u0666", "\u0661\u0662\u0663\u0664\u0665\u0666"},
        {"\u2460\u2461\u2462\u2463\u2464\u2465", "\u2460\u2461\u2462\u2463\u2464\u2465"},
        {"1\u0301 23456", "1\u030123456"},
        {"abcdef", std::nullopt},
        {"", std::nullopt},
    };
    toNeedCode();
    // The entry screen starts with an error on it, so a refused number can be seen to replace that
    // text, while an accepted one leaves it alone.
    serviceSends(R"({"type": "error", "message": "No such number.", "retry": true})");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        // Refusals are checked by the number of frames, since an earlier accepted row has already
        // left a code message as the last one sent.
        const std::size_t before = connection().sent.size();
        published.clear();
        controller->submitCode(row.typed);
        if (row.sentCode) {
            EXPECT_EQ(sent().back(), (json{{"type", "code"}, {"code", *row.sentCode}}));
            EXPECT_TRUE(published.empty());
        } else {
            EXPECT_EQ(connection().sent.size(), before);
            EXPECT_EQ(published,
                      std::vector<Phase>{phase::NeedCode{text::needsSixDigits()}});
        }
    }
}

TEST_F(ControllerTest, NothingIsSentWithoutAConnection) {
    // The number is valid, so it is only the lack of a connection that keeps it from being sent.
    // stop() still ends the session without one.
    controller->submitCode("123456");
    controller->allow();
    controller->stop();
    EXPECT_TRUE(connector.connections.empty());
    EXPECT_EQ(controller->phase(), Phase{phase::Ended{"You stopped control."}});
}

TEST_F(ControllerTest, CallbacksDoNothingOnceTheControllerIsGone) {
    permission.granted = false;
    toActive();
    // Work is piled up before the controller goes: the delayed close after stop(), the wait for
    // permission after allow(), and a queued frame.
    controller->stop();
    controller->allow();
    connection().deliverText(R"({"type": "need-code"})");
    controller.reset();
    // Granting the permission now would move a living controller on, so a callback that still
    // acted would publish another phase after NeedsPermission.
    permission.granted = true;
    scheduler.advance(5);
    EXPECT_EQ(published.back(), Phase{phase::NeedsPermission{}});
}

TEST(ReasonText, Sentences) {
    struct Row {
        const char* reason;
        const char* tech;
        std::string sentence;
    };
    const std::string sharingEnded = "Screen sharing ended, so control stopped.";
    const std::string sessionEnded = "The Vornik session ended.";
    // Reasons match exactly: "Tech-Stopped" and "tech-stopped " with a trailing space get the
    // general sentence, as do an empty and an unknown reason. The name goes in unchanged, even
    // when empty or holding markup.
    const Row rows[] = {
        {"tech-stopped", "A technician", "A technician stopped controlling " + computer + "."},
        {"tech-stopped", "", " stopped controlling " + computer + "."},
        {"tech-stopped", "<b>Ann</b>", "<b>Ann</b> stopped controlling " + computer + "."},
        {"customer-stopped", "Ann", "You stopped control."},
        {"tech-left", "Ann", sharingEnded},
        {"customer-offline", "Ann", sharingEnded},
        {"customer-stopped-sharing", "Ann", sharingEnded},
        {"customer-reloaded", "Ann", sharingEnded},
        {"expired", "Ann", sessionEnded},
        {"ended", "Ann", sessionEnded},
        {"closed-by-tech", "Ann", sessionEnded},
        {"Tech-Stopped", "Ann", "Control ended."},
        {"tech-stopped ", "Ann", "Control ended."},
        {"", "Ann", "Control ended."},
        {"something-new", "Ann", "Control ended."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reason);
        EXPECT_EQ(text::english(text::reasonText(row.reason, row.tech)), row.sentence);
    }
}

TEST(Texts, NameTheComputerTheWayItsSystemDoes) {
#ifdef __APPLE__
    EXPECT_EQ(text::thisComputer(), "this Mac");
#else
    EXPECT_EQ(text::thisComputer(), "this computer");
#endif
    EXPECT_EQ(text::english(text::wantsToControl("Ann")), "Ann wants to control " + computer);
    EXPECT_EQ(text::english(text::isControlling("Ann")), "Ann is controlling " + computer);
    EXPECT_EQ(text::english(text::offerExplanation("Ann", "Bo", "123 456")),
              "Ann will be able to move your mouse and type on " + computer +
                  " until you stop it. Session for Bo, reference number 123 456.");
    EXPECT_EQ(text::english(text::needsSixDigits()), "The reference number has 6 digits.");
    EXPECT_EQ(text::english(text::activeExplanation("")),
              "Click Stop control, or close this window, to stop at any time.");
    // An empty note leaves out the sentence about the display; any other note is set after
    // "Controlling the " as it is.
    for (const char* note : {"main display", "display 2560\u00D7" "1440", "left panel"}) {
        EXPECT_EQ(text::english(text::activeExplanation(note)),
                  "Click Stop control, or close this window, to stop at any time. Controlling the " +
                      std::string(note) + ".");
    }
}

// Values go in after the pattern is chosen, in one pass: what a name holds is never read as
// a place for another value.
TEST(Texts, FillPutsEachValueInItsPlaceOnce) {
    struct Row {
        const char* pattern;
        std::vector<std::string> args;
        const char* filled;
    };
    // In the third row the value "%2" stays as text; a second pass would give "Bo and Bo". A place
    // with no value, such as %3 with one argument, stays in the text, as does a lone percent sign.
    const Row rows[] = {
        {"%1 and %2", {"Ann", "Bo"}, "Ann and Bo"},
        {"%2 before %1", {"Ann", "Bo"}, "Bo before Ann"},
        {"%1 and %2", {"%2", "Bo"}, "%2 and Bo"},
        {"%1!", {"%1"}, "%1!"},
        {"%1 of %3", {"Ann"}, "Ann of %3"},
        {"100% %", {}, "100% %"},
        {"ends with %", {"x"}, "ends with %"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pattern);
        EXPECT_EQ(text::fill(row.pattern, row.args), row.filled);
    }
    // Text from the service is not a pattern, so its percent signs come out untouched.
    EXPECT_EQ(text::english(text::outside("Gone %1 %n.")), "Gone %1 %n.");
}

}  // namespace
}  // namespace vornik
