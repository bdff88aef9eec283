// A console or helper whose network goes silent without closing is found by the service's
// pings and leaves its visit as one that dropped; the pages' heartbeat message is answered.
#include <memory>

#include <QElapsedTimer>
#include <QUrl>

#include "support/service_fixture.h"
#include "support/tcp_relay.h"

namespace vornik::service {
namespace {

// The limit the heartbeat promises: control ends within this of the network going silent.
constexpr qint64 silenceLimitMs = 10000;

class HeartbeatTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(service_.running()); }
    void TearDown() override { EXPECT_TRUE(service_.stop()); }

    // The service's URL for `path`, or the relay's when given one.
    QUrl ws(const QString& path, const test::TcpRelay* relay = nullptr) {
        QUrl url = service_.ws(path);
        if (relay) url.setPort(relay->port());
        return url;
    }

    std::unique_ptr<Client> page(const QString& path, const test::TcpRelay* relay = nullptr) {
        auto client = std::make_unique<Client>(service_.origin());
        EXPECT_TRUE(client->open(ws(path, relay), service_.cookie()));
        return client;
    }

    // The local account the one-time link signs in, whose name the offer carries.
    ServiceProcess service_{60, {QStringLiteral("--local-technician"), QStringLiteral("Tom")}};
};

TEST_F(HeartbeatTest, APeerThatGoesSilentUnderControlEndsIt) {
    enum class Silent { Console, Helper };
    struct Row {
        const char* what;
        Silent silent;
    };
    const Row rows[] = {{"console", Silent::Console}, {"helper", Silent::Helper}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        test::TcpRelay relay(static_cast<quint16>(service_.port()));
        ASSERT_TRUE(relay.listen());
        const test::TcpRelay* consoleRelay = row.silent == Silent::Console ? &relay : nullptr;
        const test::TcpRelay* helperRelay = row.silent == Silent::Helper ? &relay : nullptr;

        const auto customer = page("/ws/customer");
        const QString code = customer->next("visit").value(u"code").toString();
        customer->send({{"type", "screen"}, {"width", 1920}, {"height", 1080}});
        const auto console = page("/ws/tech", consoleRelay);
        ASSERT_FALSE(console->next("visits").isEmpty());
        Client helper;
        ASSERT_TRUE(helper.open(ws("/ws/helper", helperRelay)));
        helper.send({{"type", "hello"}, {"platform", "linux"}, {"version", "0.1.0"}});
        ASSERT_EQ(helper.next().value(u"type"), "need-code");
        helper.send({{"type", "code"}, {"code", code}});
        const auto inState = [](const char* state) {
            return [state](const QJsonObject& m) { return m.value(u"state") == state; };
        };
        ASSERT_FALSE(customer->next(inState("helper")).isEmpty());
        console->send({{"type", "request"}, {"code", code}});
        ASSERT_EQ(helper.next("offer").value(u"techName"), "Tom");
        helper.send({{"type", "bind"}});
        ASSERT_EQ(helper.next("bound").value(u"type"), "bound");
        ASSERT_FALSE(console->next(inState("control")).isEmpty());

        // Well past one interval with both ends up: pings keep an idle visit alive.
        QTest::qWait(3000);
        EXPECT_FALSE(helper.closed());
        EXPECT_FALSE(console->closed());

        QElapsedTimer silence;
        silence.start();
        relay.goSilent();
        if (row.silent == Silent::Console) {
            EXPECT_EQ(helper.next("unbound"),
                      (QJsonObject{{"type", "unbound"}, {"reason", "tech-left"}}));
        } else {
            const QJsonObject ended = console->next("session");
            EXPECT_EQ(ended.value(u"state"), "ended");
            EXPECT_EQ(ended.value(u"reason"), "helper-left");
        }
        EXPECT_LT(silence.elapsed(), silenceLimitMs);
        const QJsonObject told = customer->next(inState("ended"));
        EXPECT_EQ(told.value(u"reason"),
                  row.silent == Silent::Console ? "tech-left" : "helper-left");
    }
}

TEST_F(HeartbeatTest, AnswersEachPagesHeartbeatAndPassesNothingOn) {
    const auto customer = page("/ws/customer");
    const auto console = page("/ws/tech");
    ASSERT_FALSE(customer->next("visit").isEmpty());
    ASSERT_FALSE(console->next("visits").isEmpty());
    for (Client* client : {customer.get(), console.get()}) {
        client->send({{"type", "heartbeat"}});
        EXPECT_EQ(client->next("heartbeat"), (QJsonObject{{"type", "heartbeat"}}));
    }
    customer->send({{"type", "name"}, {"name", "Ann"}});
    const QJsonObject changed = console->next("visit-changed");
    EXPECT_EQ(changed.value(u"visit").toObject().value(u"customer"), "Ann");
    // Nothing of a heartbeat reached the other side.
    EXPECT_EQ(customer->unread(), 0u);
}

}  // namespace
}  // namespace vornik::service
