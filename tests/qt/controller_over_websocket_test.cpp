// The controller on a real WebSocket to a service played by a QWebSocketServer on loopback.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QTest>
#include <QWebSocket>

#include <gtest/gtest.h>

#include "fakes/fake_clock.h"
#include "fakes/fake_displays.h"
#include "fakes/fake_event_sink.h"
#include "fakes/fake_platform.h"
#include "adapters/qt/qt_connection.h"
#include "adapters/qt/qt_scheduler.h"
#include "core/session/controller.h"
#include "support/loopback_peer.h"

namespace vornik {
namespace {

using nlohmann::json;

constexpr int timeoutMs = 10000;
const Phase cantReach =
    phase::Failed{"Can't reach Vornik. Check your internet connection and try again."};

// The service, played on loopback; the controller's latest connection is its client.
using Service = test::LoopbackPeer;

class ControllerOverWebSocket : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(service.listen()); }

    // Only the connection and the scheduler are the real Qt ones; the rest are fakes. A second
    // call in one test replaces the controller the fixture held.
    void startController(const std::string& url) {
        controller = Controller::create(
            {connector, scheduler, windowLevels, permission, pointer, displays, markers, sink,
             clock},
            {"linux", "1.2.3", url});
        controller->start();
    }

    // Turns the event loop until the phase equals the expected one, message text included, and
    // gives false after ten seconds.
    bool waitForPhase(const Phase& expected) {
        return QTest::qWaitFor([&] { return controller->phase() == expected; }, timeoutMs);
    }

    // Connected, with the entry screen up.
    void toNeedCode() {
        // Counted before connecting, because FailuresReachTheController calls this three times on
        // one service: with one client already counted, the next run waits for a second one.
        const std::size_t before = service.clientCount();
        startController(service.url("ws", "/ws/helper"));
        ASSERT_TRUE(service.waitForClient(before + 1));
        ASSERT_TRUE(service.waitForTexts(1));
        service.send(R"({"type":"need-code"})");
        ASSERT_TRUE(waitForPhase(phase::NeedCode{}));
    }

    Service service;
    QtScheduler scheduler;
    QtConnector connector;
    FakeWindowLevels windowLevels;
    FakeInputPermission permission;
    FakePointerLocation pointer;
    FakeDisplays displays;
    FakeDisplayMarkers markers;
    FakeEventSink sink;
    FakeClock clock;
    // Declared last, so the fixture lets go of it before the connector, scheduler and fakes it was
    // given are destroyed.
    std::shared_ptr<Controller> controller;
};

TEST_F(ControllerOverWebSocket, HelloIsTheFirstFrame) {
    startController(service.url("ws", "/ws/helper"));
    ASSERT_TRUE(service.waitForTexts(1));
    // Compared as parsed JSON: the order of members does not matter, but a missing or extra one
    // fails.
    EXPECT_EQ(json::parse(service.texts().front()),
              (json{{"type", "hello"}, {"platform", "linux"}, {"version", "1.2.3"}}));
}

TEST_F(ControllerOverWebSocket, FailuresReachTheController) {
    struct Row {
        const char* what;
        std::function<void(Service&)> fail;
    };
    // The first message is 70000 spaces and then {}, 70002 bytes of valid JSON, so its size and
    // not its syntax is what is wrong with it.
    const Row rows[] = {
        {"an oversized message", [](Service& s) { s.send(std::string(70000, ' ') + "{}"); }},
        {"the service closes", [](Service& s) { s.client()->close(); }},
        {"the TCP connection drops", [](Service& s) { s.drop(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        toNeedCode();
        row.fail(service);
        EXPECT_TRUE(waitForPhase(cantReach));
        EXPECT_FALSE(controller->isConnected());
    }
}

TEST_F(ControllerOverWebSocket, NoServiceThere) {
    startController("ws://127.0.0.1:1/ws/helper");  // port 1: nothing listens there
    EXPECT_TRUE(waitForPhase(cantReach));
}

TEST_F(ControllerOverWebSocket, ClosesWithNormalClosure) {
    toNeedCode();
    service.send(R"({"type":"unbound","reason":"expired"})");
    // The close code is read only once the connection has gone. The phase is then read without a
    // wait, so the controller must have ended by that time.
    ASSERT_TRUE(service.waitForGone());
    EXPECT_EQ(service.closeCode(), 1000);
    EXPECT_FALSE(service.dropped());
    EXPECT_EQ(controller->phase(), Phase{phase::Ended{"The Vornik session ended."}});
}

TEST_F(ControllerOverWebSocket, BinaryFrameIsSkipped) {
    startController(service.url("ws", "/ws/helper"));
    ASSERT_TRUE(service.waitForTexts(1));
    // Valid JSON in a binary frame, sent ahead of need-code on the same connection. Reaching
    // NeedCode while still connected shows that the frame was neither obeyed nor taken as a
    // failure.
    service.client()->sendBinaryMessage(QByteArrayLiteral("{\"type\":\"offer\"}"));
    service.send(R"({"type":"need-code"})");
    EXPECT_TRUE(waitForPhase(phase::NeedCode{}));
    EXPECT_TRUE(controller->isConnected());
}

}  // namespace
}  // namespace vornik
