// Service instances that share one Redis, a redis-server of the test's own.
#include <memory>
#include <set>

#include <QProcess>

#include "redis_server.h"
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
    std::unique_ptr<ServiceProcess> instances_[2];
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
    EXPECT_EQ(holders.size(), 2U);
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

}  // namespace
}  // namespace vornik::service
