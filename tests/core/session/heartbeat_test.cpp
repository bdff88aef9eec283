// A connection that goes silent without closing is a failure like a drop, found by the
// helper's own pings; a connection that is merely slow is not.
#include <string>
#include <vector>

#include "core/session/texts.h"
#include "fakes/controller_fixture.h"
#include "fakes/held_tracking_sink.h"

namespace vornik {
namespace {

const Phase lost = phase::Ended{Text(text::connectionLost)};

TEST_F(ControllerTest, SilenceDuringControlReleasesEverythingAndEndsItAtTheLimit) {
    toActive();
    serviceSends(R"({"type": "input", "e": {"t": "key", "code": "ShiftLeft", "down": true}})");
    serviceSends(R"({"type": "input", "e": {"t": "down", "b": 0, "x": 0.5, "y": 0.5}})");
    HeldTrackingSink held;
    for (const SyntheticEvent& e : sink.events) held.post(e);
    sink.onPost = [&](const SyntheticEvent& e) { held.post(e); };

    scheduler.advance(7.9);
    EXPECT_TRUE(std::holds_alternative<phase::Active>(controller->phase()));
    EXPECT_EQ(held.keys.size(), 1u);
    EXPECT_EQ(held.buttons.size(), 1u);
    // Asked for a sign of life at 2, 4 and 6 s.
    EXPECT_EQ(connection().pings, 3);

    scheduler.advance(0.1);
    EXPECT_EQ(controller->phase(), lost);
    EXPECT_TRUE(held.keys.empty());
    EXPECT_TRUE(held.buttons.empty());
    EXPECT_EQ(windowLevels.level, WindowLevel::Normal);
    EXPECT_FALSE(controller->isConnected());
    EXPECT_TRUE(connection().cancelledWith.has_value());

    // A dead connection is not pinged on.
    EXPECT_FALSE(controller->isKeepingHeartbeat());
    scheduler.advance(10);
    EXPECT_EQ(connection().pings, 3);
    EXPECT_EQ(controller->phase(), lost);
}

// Any frame from the service is a sign of life and starts the silence over: control survives
// a link that delivers only now and then, whatever it delivers.
TEST_F(ControllerTest, AnyFrameFromTheServiceStartsTheSilenceOver) {
    struct Row {
        const char* what;
        Answer::Kind kind;
        const char* frame;
    };
    const Row rows[] = {
        {"pong", Answer::Kind::Pong, ""},
        {"input", Answer::Kind::Text,
         R"({"type": "input", "e": {"t": "move", "x": 0.5, "y": 0.5}})"},
        {"a text the helper does not read", Answer::Kind::Text, "not json"},
        {"binary", Answer::Kind::Binary, "\x01"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        controller = Controller::create(services(sink), settings());
        scheduler.now = 0;
        toActive();
        // Heard every 6 s for a minute, each time just after a tick of the heartbeat.
        for (int i = 0; i < 10; ++i) {
            scheduler.advance(6);
            serviceSends(row.frame, row.kind);
        }
        EXPECT_TRUE(std::holds_alternative<phase::Active>(controller->phase()));
        // The fourth silent tick after it comes 8 s later.
        scheduler.advance(7.9);
        EXPECT_TRUE(std::holds_alternative<phase::Active>(controller->phase()));
        scheduler.advance(0.1);
        EXPECT_EQ(controller->phase(), lost);
    }
}

TEST_F(ControllerTest, SilenceBeforeControlIsAServiceThatCannotBeReached) {
    toOffer();
    scheduler.advance(8);
    EXPECT_EQ(controller->phase(), Phase{phase::Failed{Text(text::cantReach)}});
    EXPECT_FALSE(controller->isConnected());
}

// The watch starts when the service first speaks and ends with the connection.
TEST_F(ControllerTest, TheHeartbeatRunsOnlyWhileAConnectionIsUp) {
    controller->start();
    EXPECT_FALSE(controller->isKeepingHeartbeat());
    serviceSends(R"({"type": "need-code"})");
    EXPECT_TRUE(controller->isKeepingHeartbeat());
    scheduler.advance(5);
    connectionFails();
    EXPECT_FALSE(controller->isKeepingHeartbeat());

    // A new connection begins with a full limit, whatever the old one had used up.
    controller->start();
    serviceSends(R"({"type": "need-code"})");
    scheduler.advance(7.9);
    EXPECT_TRUE(controller->isConnected());
    scheduler.advance(0.1);
    EXPECT_FALSE(controller->isConnected());

    controller->start();
    serviceSends(R"({"type": "need-code"})");

    serviceSends(R"({"type": "error", "message": "Visit closed."})");
    EXPECT_FALSE(controller->isKeepingHeartbeat());
}

}  // namespace
}  // namespace vornik
