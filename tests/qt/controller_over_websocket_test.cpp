// The controller on a real WebSocket to a service played by a QWebSocketServer on loopback.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QHostAddress>
#include <QTest>
#include <QWebSocket>
#include <QWebSocketServer>

#include <gtest/gtest.h>

#include "fakes/fake_clock.h"
#include "fakes/fake_displays.h"
#include "fakes/fake_event_sink.h"
#include "fakes/fake_platform.h"
#include "platform/qt/qt_connection.h"
#include "platform/qt/qt_scheduler.h"
#include "session/controller.h"

namespace vornik {
namespace {

using nlohmann::json;

constexpr int timeoutMs = 10000;
const Phase cantReach =
    phase::Failed{"Can't reach Vornik. Check your internet connection and try again."};

// The service: one client at a time, recording its frames and how it left.
class Service {
  public:
    Service() : server_(QStringLiteral("service"), QWebSocketServer::NonSecureMode) {
        QObject::connect(&server_, &QWebSocketServer::newConnection, &server_, [this] {
            client_.reset(server_.nextPendingConnection());
            QObject::connect(client_.get(), &QWebSocket::textMessageReceived, client_.get(),
                             [this](const QString& text) {
                                 received.push_back(json::parse(text.toStdString()));
                             });
            QObject::connect(
                client_.get(), QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error),
                client_.get(), [this](QAbstractSocket::SocketError) { dropped = true; });
            QObject::connect(client_.get(), &QWebSocket::disconnected, client_.get(), [this] {
                closeCode = client_->closeCode();
                gone = true;
            });
        });
    }

    bool listen() { return server_.listen(QHostAddress::LocalHost, 0); }
    std::string url() const {
        return "ws://127.0.0.1:" + std::to_string(server_.serverPort()) + "/ws/helper";
    }
    bool waitForFrames(std::size_t count) {
        return QTest::qWaitFor([&] { return received.size() >= count; }, timeoutMs);
    }
    QWebSocket& client() { return *client_; }
    void send(const std::string& text) { client_->sendTextMessage(QString::fromStdString(text)); }

    std::vector<json> received;
    bool dropped = false;
    bool gone = false;
    int closeCode = 0;

  private:
    QWebSocketServer server_;
    std::unique_ptr<QWebSocket> client_;
};

class ControllerOverWebSocket : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(service.listen()); }

    void startController(const std::string& url) {
        controller = Controller::create(
            {connector, scheduler, windows, trust, pointer, displays, sink, clock},
            {"linux", "1.2.3", url});
        controller->start();
    }

    bool waitForPhase(const Phase& expected) {
        return QTest::qWaitFor([&] { return controller->phase() == expected; }, timeoutMs);
    }

    // Connected, with the entry screen up.
    void toNeedCode() {
        service.received.clear();
        startController(service.url());
        ASSERT_TRUE(service.waitForFrames(1));
        service.send(R"({"type":"need-code"})");
        ASSERT_TRUE(waitForPhase(phase::NeedCode{}));
    }

    Service service;
    QtScheduler scheduler;
    QtConnector connector;
    FakeWindows windows;
    FakeTrust trust;
    FakePointerLocation pointer;
    FakeDisplays displays;
    FakeEventSink sink;
    FakeClock clock;
    std::shared_ptr<Controller> controller;
};

TEST_F(ControllerOverWebSocket, HelloIsTheFirstFrame) {
    startController(service.url());
    ASSERT_TRUE(service.waitForFrames(1));
    EXPECT_EQ(service.received.front(),
              (json{{"type", "hello"}, {"platform", "linux"}, {"version", "1.2.3"}}));
}

TEST_F(ControllerOverWebSocket, FailuresReachTheController) {
    struct Row {
        const char* what;
        std::function<void(Service&)> fail;
    };
    const Row rows[] = {
        {"an oversized message", [](Service& s) { s.send(std::string(70000, ' ') + "{}"); }},
        {"the service closes", [](Service& s) { s.client().close(); }},
        {"the TCP connection drops", [](Service& s) { s.client().abort(); }},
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.gone; }, timeoutMs));
    EXPECT_EQ(service.closeCode, 1000);
    EXPECT_FALSE(service.dropped);
    EXPECT_EQ(controller->phase(), Phase{phase::Ended{"The Vornik session ended."}});
}

TEST_F(ControllerOverWebSocket, BinaryFrameIsSkipped) {
    startController(service.url());
    ASSERT_TRUE(service.waitForFrames(1));
    service.client().sendBinaryMessage(QByteArrayLiteral("{\"type\":\"offer\"}"));
    service.send(R"({"type":"need-code"})");
    EXPECT_TRUE(waitForPhase(phase::NeedCode{}));
    EXPECT_TRUE(controller->isConnected());
}

}  // namespace
}  // namespace vornik
