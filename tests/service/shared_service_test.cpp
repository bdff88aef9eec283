// Service instances that share one Redis, a redis-server of the test's own.
#include <cmath>
#include <memory>
#include <set>

#include <QElapsedTimer>
#include <QProcess>

#include "redis_server.h"
#include "support/bound_client.h"
#include "support/service_fixture.h"

namespace vornik::service {
namespace {

class SharedServiceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!test::RedisServer::installed()) GTEST_SKIP() << "redis-server is not installed";
        redis_ = std::make_unique<test::RedisServer>();
        for (auto& instance : instances_) {
            instance = std::make_unique<ServiceProcess>(60, QStringList{"--redis", redis_->url()});
            ASSERT_TRUE(instance->running());
        }
    }

    QString numberFrom(ServiceProcess& instance) {
        Client page(instance.origin());
        if (!page.open(instance.ws("/ws/customer"))) return {};
        return page.next("visit").value(u"code").toString();
    }

    QByteArray holder(const QString& code) {
        QProcess client;
        client.start("redis-cli", {"-s", redis_->socketPath(), "GET", "vornik:visit:" + code});
        client.waitForFinished(timeoutMs);
        return client.readAllStandardOutput().trimmed();
    }

    std::unique_ptr<test::RedisServer> redis_;
    std::unique_ptr<ServiceProcess> instances_[3];
};

TEST_F(SharedServiceTest, OpensEachVisitUnderANumberItsInstanceReserved) {
    std::set<QByteArray> holders;
    for (auto& instance : instances_) {
        Client page(instance->origin());
        ASSERT_TRUE(page.open(instance->ws("/ws/customer")));
        const QString code = page.next("visit").value(u"code").toString();
        ASSERT_EQ(code.size(), 6);
        EXPECT_EQ(page.next("state").value(u"state"), "waiting");
        const QByteArray held = holder(code);
        EXPECT_FALSE(held.isEmpty());
        holders.insert(held);
    }
    EXPECT_EQ(holders.size(), 3U);
}

// Without the numbers everyone shares no visit opens, and all is well again once Redis is.
TEST_F(SharedServiceTest, RefusesPagesWhileRedisIsAwayAndRecoversByItself) {
    redis_->stop();
    Client refused(instances_[0]->origin());
    refused.open(instances_[0]->ws("/ws/customer"));
    EXPECT_TRUE(refused.waitClosed());
    EXPECT_EQ(refused.unread(), 0U);

    ASSERT_TRUE(redis_->start());
    QString code;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            code = numberFrom(*instances_[0]);
            return !code.isEmpty();
        },
        timeoutMs));
}

// Guesses spread over the instances are held to what one instance allows: five free, then
// waits of 1, 2, 4 … seconds.
TEST_F(SharedServiceTest, HoldsGuessesThroughEveryInstanceToOneInstancesLimit) {
    std::vector<std::unique_ptr<BoundClient>> helpers;
    for (auto& instance : instances_) {
        helpers.push_back(std::make_unique<BoundClient>(QHostAddress("127.0.0.2")));
        ASSERT_TRUE(helpers.back()->open(instance->ws("/ws/helper")));
        helpers.back()->send({{"type", "hello"}, {"platform", "linux"}, {"version", "0.1.0"}});
        ASSERT_EQ(helpers.back()->next().value(u"type"), "need-code");
    }
    int checked = 0;
    int limited = 0;
    QElapsedTimer elapsed;
    elapsed.start();
    // Three tries on each instance's helper, fewer than a connection's own limit.
    for (int attempt = 0; attempt < 9; ++attempt) {
        BoundClient& helper = *helpers[static_cast<std::size_t>(attempt % 3)];
        helper.send({{"type", "code"}, {"code", QString::number(100000 + attempt)}});
        const QString message = helper.next().value(u"message").toString();
        if (message.contains("isn't open")) {
            ++checked;
        } else if (message.contains("from this network")) {
            ++limited;
        }
    }
    const double seconds = static_cast<double>(elapsed.elapsed()) / 1000;
    EXPECT_GE(checked, 5);
    EXPECT_LE(checked, 5 + 1 + static_cast<int>(std::log2(seconds + 1)));
    EXPECT_EQ(checked + limited, 9);
}

}  // namespace
}  // namespace vornik::service
