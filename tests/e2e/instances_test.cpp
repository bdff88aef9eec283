// The real helper on a private Xvfb in a visit spread over three real service instances that
// share a redis-server of the test's own: the customer page on the first, the helper on the
// second, the technician's console on the third, each by its own loopback port; haproxy in
// front checks their health.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <signal.h>

#include <QJsonObject>
#include <QTest>

#include <gtest/gtest.h>

#include "helper_on_xvfb.h"
#include "support/haproxy_server.h"
#include "support/held_on_server.h"
#include "support/redis_server.h"
#include "support/service_fixture.h"
#include "support/timeouts.h"

#include <X11/X.h>
#include <X11/keysym.h>

namespace vornik::e2e {
namespace {

using service::Client;
using service::ServiceProcess;

constexpr int screenWidth = 1920;
constexpr int screenHeight = 1080;

auto inState(const char* state) {
    return [state](const QJsonObject& m) { return m.value(u"state") == state; };
}

class ThreeInstances : public ::testing::Test, public HelperOnXvfb {
  protected:
    static void SetUpTestSuite() {
        startServer(screenWidth, screenHeight, {{"only", 0, 0, screenWidth, screenHeight, true}});
    }
    static void TearDownTestSuite() { stopServer(); }

    void SetUp() override {
        if (test::findProgram("redis-server").empty()) GTEST_SKIP() << "no redis-server";
        redis_.emplace();
        for (auto& instance : instances_) {
            // The local account the one-time link signs in, whose name the offer carries; the
            // proxy in front connects from loopback.
            instance = std::make_unique<ServiceProcess>(
                60, QStringList{"--redis", QString::fromStdString(redis_->url()),
                                "--local-technician", "Tom", "--trusted-proxy", "127.0.0.1"});
            ASSERT_TRUE(instance->running());
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    return instance->fetch(instance->http("/health"))
                        ->readAll()
                        .contains(R"("redis":"up")");
                },
                deadlineMs));
        }
        if (test::findProgram("haproxy").empty()) GTEST_SKIP() << "no haproxy";
        std::vector<int> ports;
        for (const auto& instance : instances_) ports.push_back(instance->port());
        proxy_.emplace(VORNIK_HAPROXY_EXAMPLE, ports);
        for (std::size_t i = 0; i < ports.size(); ++i) {
            ASSERT_TRUE(proxyFinds(i, "L7OK")) << proxy_->log();
        }
    }
    void TearDown() override { helper_.reset(); }

    // Whether haproxy's health check of the instance ends as `status` says.
    bool proxyFinds(std::size_t instance, const char* status) {
        const std::string name = test::HaproxyServer::serverName(instance);
        return QTest::qWaitFor([&] { return proxy_->serverStat(name, "check_status") == status; },
                               deadlineMs);
    }

    ServiceProcess& owner() { return *instances_[0]; }
    ServiceProcess& helperSide() { return *instances_[1]; }
    ServiceProcess& consoleSide() { return *instances_[2]; }

    void toControl() {
        customer_ = std::make_unique<Client>(owner().origin());
        ASSERT_TRUE(customer_->open(owner().ws("/ws/customer")));
        const QString code = customer_->next("visit").value(u"code").toString();
        customer_->send({{"type", "screen"}, {"width", screenWidth}, {"height", screenHeight}});
        console_ = std::make_unique<Client>(consoleSide().origin());
        ASSERT_TRUE(console_->open(consoleSide().ws("/ws/tech"), consoleSide().cookie()));

        ASSERT_NO_FATAL_FAILURE(
            launchHelper({}, helperSide().ws("/ws/helper").toString().toStdString()));
        ASSERT_TRUE(waitForShown("Enter the reference number")) << log();
        ASSERT_NO_FATAL_FAILURE(focusOn(*window_));
        ASSERT_NO_FATAL_FAILURE(typeAndSubmit(code.toStdString(), code.toStdString()));
        ASSERT_FALSE(customer_->next(inState("helper")).isEmpty()) << log();

        console_->send({{"type", "request"}, {"code", code}});
        ASSERT_TRUE(waitForShown("Tom wants to control this computer")) << log();
        ASSERT_NO_FATAL_FAILURE(focusOn(*window_));
        tapKey(display(), XK_Return);
        ASSERT_FALSE(console_->next(inState("control")).isEmpty()) << log();
        ASSERT_TRUE(waitForShown("Tom is controlling this computer")) << log();
    }

    // Tom's Shift and left button arrive and are held on the X server.
    void holdShiftAndButton() {
        console_->send({{"type", "input"},
                        {"e", QJsonObject{{"t", "key"}, {"code", "ShiftLeft"}, {"down", true}}}});
        console_->send({{"type", "input"},
                        {"e", QJsonObject{{"t", "down"}, {"b", 0}, {"x", 0.5}, {"y", 0.5}}}});
        const unsigned int shift = keycodeFor(display(), XK_Shift_L);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const test::HeldOnServer held = test::heldOnServer(display());
                return held.keyDown(shift) && (held.buttons & Button1Mask) != 0;
            },
            deadlineMs))
            << "Shift and button 1 are not held" << log();
    }

    bool releasedEverything() {
        return QTest::qWaitFor([this] { return !test::heldOnServer(display()).anything(); },
                               deadlineMs);
    }

    std::optional<test::RedisServer> redis_;
    std::unique_ptr<ServiceProcess> instances_[3];
    std::optional<test::HaproxyServer> proxy_;
    std::unique_ptr<Client> customer_;
    std::unique_ptr<Client> console_;
};

TEST_F(ThreeInstances, CarryAVisitFromNumberToControlToItsEnd) {
    ASSERT_NO_FATAL_FAILURE(toControl());
    ASSERT_NO_FATAL_FAILURE(holdShiftAndButton());
    console_->send({{"type", "stop"}});
    EXPECT_TRUE(releasedEverything()) << log();
    EXPECT_FALSE(customer_->next(inState("ended")).isEmpty());

    // The proxy in front gives new pages numbers from the same instances.
    const QString front = QStringLiteral("http://127.0.0.1:") + QString::number(proxy_->port());
    Client page(front);
    ASSERT_TRUE(
        page.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws/customer").arg(proxy_->port()))));
    EXPECT_EQ(page.next("visit").value(u"code").toString().size(), 6);
}

// The visit's owner killed: the helper's own instance unbinds it, and it lets go.
TEST_F(ThreeInstances, ReleaseEverythingWhenTheVisitsOwnerIsKilled) {
    ASSERT_NO_FATAL_FAILURE(toControl());
    ASSERT_NO_FATAL_FAILURE(holdShiftAndButton());
    ::kill(static_cast<pid_t>(owner().pid()), SIGKILL);
    EXPECT_TRUE(releasedEverything()) << log();
    EXPECT_FALSE(console_->next(inState("ended")).isEmpty());
}

TEST_F(ThreeInstances, ReleaseEverythingWhenRedisStops) {
    ASSERT_NO_FATAL_FAILURE(toControl());
    ASSERT_NO_FATAL_FAILURE(holdShiftAndButton());
    redis_->stop();
    EXPECT_TRUE(releasedEverything()) << log();
    // Each instance's health says so, and the proxy sends no new visit to any.
    for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(proxyFinds(i, "L7STS")) << proxy_->log();
}

}  // namespace
}  // namespace vornik::e2e
