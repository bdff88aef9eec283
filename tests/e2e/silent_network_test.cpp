// The real helper on a private Xvfb and the real service, with a relay on loopback between
// the service and one of its peers that goes silent (nothing forwarded, nothing closed) or
// slow, as a real network does. A console drives the visit from the test.
#include <memory>
#include <optional>
#include <string>

#include <QElapsedTimer>
#include <QJsonObject>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include "helper_on_xvfb.h"
#include "support/service_fixture.h"
#include "support/held_on_server.h"
#include "support/tcp_relay.h"
#include "support/timeouts.h"

#include <X11/X.h>
#include <X11/keysym.h>

namespace vornik::e2e {
namespace {

using service::Client;
using service::ServiceProcess;

constexpr int screenWidth = 1920;
constexpr int screenHeight = 1080;
// Control must end within this of the network going silent.
constexpr qint64 silenceLimitMs = 10000;

QJsonObject input(const QJsonObject& event) {
    return {{"type", "input"}, {"e", event}};
}

auto inState(const char* state) {
    return [state](const QJsonObject& m) { return m.value(u"state") == state; };
}

class SilentNetwork : public ::testing::Test, public HelperOnXvfb {
  public:
    enum class Relayed { Helper, Console };

  protected:
    static void SetUpTestSuite() {
        startServer(screenWidth, screenHeight, {{"only", 0, 0, screenWidth, screenHeight, true}});
    }
    static void TearDownTestSuite() { stopServer(); }

    void SetUp() override {
        ASSERT_TRUE(service_.running());
        relay_.emplace(static_cast<quint16>(service_.port()));
        ASSERT_TRUE(relay_->listen());
    }
    void TearDown() override {
        helper_.reset();
        EXPECT_TRUE(service_.stop());
    }

    QUrl ws(const QString& path, bool throughRelay) const {
        QUrl url = service_.ws(path);
        if (throughRelay) url.setPort(relay_->port());
        return url;
    }

    // A visit under the technician Tom's control, with the relay on the given peer's way.
    void toControl(Relayed relayed) {
        customer_ = std::make_unique<Client>(service_.origin());
        ASSERT_TRUE(customer_->open(service_.ws("/ws/customer")));
        const QString code = customer_->next("visit").value(u"code").toString();
        customer_->send({{"type", "screen"}, {"width", screenWidth}, {"height", screenHeight}});
        console_ = std::make_unique<Client>(service_.origin());
        ASSERT_TRUE(console_->open(ws("/ws/tech", relayed == Relayed::Console), service_.cookie()));

        ASSERT_NO_FATAL_FAILURE(launchHelper(
            {}, ws("/ws/helper", relayed == Relayed::Helper).toString().toStdString()));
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

    // Tom holds Shift and the left button.
    void holdShiftAndButton() {
        console_->send(input({{"t", "key"}, {"code", "ShiftLeft"}, {"down", true}}));
        console_->send(input({{"t", "down"}, {"b", 0}, {"x", 0.5}, {"y", 0.5}}));
        const unsigned int shift = keycodeFor(display(), XK_Shift_L);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const test::HeldOnServer held = test::heldOnServer(display());
                return held.keyDown(shift) && (held.buttons & Button1Mask) != 0;
            },
            deadlineMs))
            << "Shift and button 1 are not held" << log();
    }

    // Silences the relay under held Shift and button 1 and waits until the X server holds
    // nothing, printing how long that took; fails when it still holds something at the limit.
    void silenceUntilReleased(const char* link, QElapsedTimer& silence) {
        silence.start();
        relay_->goSilent();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !test::heldOnServer(display()).anything(); },
                                    static_cast<int>(silenceLimitMs)))
            << "Shift or button 1 still held 10 s after the network went silent" << log();
        std::printf("%s link silent: released after %lld ms\n", link,
                    static_cast<long long>(silence.elapsed()));
    }

    // The local account the one-time link signs in, whose name the offer carries.
    ServiceProcess service_{60, {QStringLiteral("--local-technician"), QStringLiteral("Tom")}};
    std::optional<test::TcpRelay> relay_;
    std::unique_ptr<Client> customer_;
    std::unique_ptr<Client> console_;
};

TEST_F(SilentNetwork, BetweenHelperAndServiceLetsGoAndShowsTheFailure) {
    ASSERT_NO_FATAL_FAILURE(toControl(Relayed::Helper));
    ASSERT_NO_FATAL_FAILURE(holdShiftAndButton());

    QElapsedTimer silence;
    ASSERT_NO_FATAL_FAILURE(silenceUntilReleased("helper", silence));
    EXPECT_TRUE(waitForShown("The connection to Vornik was lost, so control stopped.")) << log();

    // The console is told too, by the service's own limit.
    const QJsonObject ended = console_->next(inState("ended"));
    EXPECT_EQ(ended.value(u"type"), "session");
    EXPECT_EQ(ended.value(u"reason"), "helper-left");
    EXPECT_LT(silence.elapsed(), silenceLimitMs + deadlineMs);
}

TEST_F(SilentNetwork, BetweenConsoleAndServiceUnbindsTheHelper) {
    ASSERT_NO_FATAL_FAILURE(toControl(Relayed::Console));
    ASSERT_NO_FATAL_FAILURE(holdShiftAndButton());

    QElapsedTimer silence;
    ASSERT_NO_FATAL_FAILURE(silenceUntilReleased("console", silence));
    // The helper let go because the service unbound it, with the technician's leaving.
    EXPECT_TRUE(waitForShown("Screen sharing ended, so control stopped.")) << log();
    const QJsonObject told = customer_->next(inState("ended"));
    EXPECT_EQ(told.value(u"reason"), "tech-left");
}

class SlowNetwork : public SilentNetwork,
                    public ::testing::WithParamInterface<SilentNetwork::Relayed> {};

// 300 ms each way and 64 kB/s, with the technician moving the pointer 30 times a second and
// the helper reporting it back, for a minute: slow is not silent.
TEST_P(SlowNetwork, KeepsControlForAMinute) {
    ASSERT_NO_FATAL_FAILURE(toControl(GetParam()));
    ASSERT_NO_FATAL_FAILURE(holdShiftAndButton());
    relay_->slowDown(300, 64 * 1024);
    bool ended = false;
    console_->onMessage = [&](const QJsonObject& m) { ended = ended || inState("ended")(m); };

    QElapsedTimer control;
    control.start();
    for (int i = 0; control.elapsed() < 60000; ++i) {
        const double x = 0.25 + 0.5 * static_cast<double>(i % 100) / 100.0;
        console_->send(input({{"t", "move"}, {"x", x}, {"y", 0.5}}));
        QTest::qWait(33);
        ASSERT_FALSE(console_->closed()) << log();
    }
    std::printf("slowed link: the longest a byte waited in the relay was %lld ms\n",
                static_cast<long long>(relay_->longestWaitMs()));

    const test::HeldOnServer held = test::heldOnServer(display());
    EXPECT_TRUE(held.keyDown(keycodeFor(display(), XK_Shift_L)));
    EXPECT_NE(held.buttons & Button1Mask, 0u);
    EXPECT_TRUE(waitForShown("Tom is controlling this computer")) << log();
    EXPECT_FALSE(customer_->closed());
    EXPECT_FALSE(ended) << "the console was told control ended";
    console_->onMessage = nullptr;
}

INSTANTIATE_TEST_SUITE_P(OnEitherLink, SlowNetwork,
                         testing::Values(SilentNetwork::Relayed::Helper,
                                         SilentNetwork::Relayed::Console),
                         [](const testing::TestParamInfo<SilentNetwork::Relayed>& row) {
                             return row.param == SilentNetwork::Relayed::Helper ? "HelperLink"
                                                                                : "ConsoleLink";
                         });

}  // namespace
}  // namespace vornik::e2e
