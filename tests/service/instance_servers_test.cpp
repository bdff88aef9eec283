// The servers that several service instances stand on, as the tests start them: a private
// Redis that can go away and come back, and haproxy made from the packaged example.
#include <memory>
#include <string>

#include <QNetworkReply>

#include "support/haproxy_server.h"
#include "support/redis_server.h"
#include "support/service_fixture.h"

namespace vornik::service {
namespace {

using test::HaproxyServer;
using test::RedisServer;

// Matches anywhere in the text, for status values that may carry more than the word looked for.
bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(RedisServerTest, ComesBackEmptyOnItsPortAfterAStop) {
    if (test::findProgram("redis-server").empty()) GTEST_SKIP() << "redis-server is not installed";
    RedisServer redis;
    EXPECT_EQ(redis.url(), "redis://127.0.0.1:" + std::to_string(redis.port()));
    EXPECT_EQ(redis.command({"SET", "visit:123456", "taken"}), "OK\n");
    // Noted before the stop, so that the port after the restart is compared with the old one and
    // not with itself.
    const int port = redis.port();

    redis.stop();
    EXPECT_FALSE(redis.running());
    // With the server gone a command throws, so a test cannot take an empty answer for a real one.
    EXPECT_THROW(redis.command({"PING"}), std::runtime_error);

    redis.start();
    EXPECT_EQ(redis.port(), port);
    EXPECT_EQ(redis.command({"PING"}), "PONG\n");
    // Nothing written to disk, so nothing from before the stop.
    EXPECT_EQ(redis.command({"EXISTS", "visit:123456"}), "0\n");
}

// SIGKILL leaves the process no chance to say goodbye. Its sockets are closed by the system, and
// that is how the customer's page learns of the end.
TEST(ServiceRestartTest, ComesBackOnItsPortAfterSigkill) {
    ServiceProcess service(60);
    ASSERT_TRUE(service.running());
    const int port = service.port();
    Client customer(service.origin());
    ASSERT_TRUE(customer.open(service.ws("/ws/customer")));
    ASSERT_FALSE(customer.next("visit").isEmpty());

    service.kill();
    EXPECT_FALSE(service.running());
    EXPECT_TRUE(customer.waitClosed());

    ASSERT_TRUE(service.restart());
    EXPECT_EQ(service.port(), port);
    EXPECT_TRUE(service.signInLink().isValid());
    // The first client's connection ended with the old process, so a new one shows that the
    // restarted service gives out visits again.
    Client again(service.origin());
    ASSERT_TRUE(again.open(service.ws("/ws/customer")));
    EXPECT_FALSE(again.next("visit").isEmpty());
}

// example: bind and servers as the package has them, and globals that need root.
constexpr const char* example = R"(global
    log /dev/log local0
    chroot /var/lib/haproxy
    user haproxy
    maxconn 1000
    stats socket /run/haproxy/admin.sock mode 660 level admin
    daemon
frontend vornik
    bind :80
    bind :443 ssl crt /etc/x.pem
    default_backend instances
backend instances
    server vornik1 10.0.0.11:8080 check inter 1s
    server vornik2 10.0.0.12:8080 check inter 1s
)";

// The socket path, descriptor 7 and the three ports replace what the example had: two bind lines
// become one, and two servers become three that keep "check inter 1s". The log, chroot, user and
// daemon lines go, while maxconn stays.
TEST(HaproxyConfigurationTest, PutsTheTestsSocketAndInstancesInTheExamplesPlaces) {
    const std::string made =
        test::haproxyTestConfiguration(example, 7, {4001, 4002, 4003}, "/tmp/t/admin.sock");
    EXPECT_EQ(made, R"(global
    stats socket /tmp/t/admin.sock level admin
    maxconn 1000
frontend vornik
    bind fd@7
    default_backend instances
backend instances
    server instance1 127.0.0.1:4001 check inter 1s
    server instance2 127.0.0.1:4002 check inter 1s
    server instance3 127.0.0.1:4003 check inter 1s
)");
}

TEST(HaproxyServerTest, StartsFromThePackagedExampleAndChecksItsInstances) {
    if (test::findProgram("haproxy").empty()) GTEST_SKIP() << "haproxy is not installed";
    ServiceProcess service(60);
    ASSERT_TRUE(service.running());
    // Started and then killed, so that its port is a real one on which nothing listens any more.
    ServiceProcess gone(60);
    ASSERT_TRUE(gone.running());
    gone.kill();
    const HaproxyServer proxy(VORNIK_HAPROXY_EXAMPLE, {service.port(), gone.port()});
    // Names go by place in the list of ports given to the proxy: 0 is the running instance, 1 the
    // killed one.
    const std::string live = HaproxyServer::serverName(0);
    const std::string dead = HaproxyServer::serverName(1);
    // An unknown server gives an empty string and no error, so waiting on a mistyped name would
    // only run into the timeout.
    EXPECT_EQ(proxy.serverStat("nonesuch", "status"), "");
    // haproxy counts a server as up until checks fail, so UP alone would prove nothing. L7OK shows
    // that an HTTP check was really answered, which is why it is awaited before the status is read
    // at the end.
    EXPECT_TRUE(QTest::qWaitFor([&] { return proxy.serverStat(live, "check_status") == "L7OK"; },
                                timeoutMs))
        << proxy.log();
    // A killed instance refuses the check's connection.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return has(proxy.serverStat(dead, "status"), "DOWN"); }, timeoutMs))
        << proxy.log();
    EXPECT_EQ(proxy.serverStat(live, "status"), "UP");
}

}  // namespace
}  // namespace vornik::service
