// Instances behind haproxy with the packaged example's configuration, all on loopback: the
// pages and sockets reach them through it, each client is counted by its own address, and a
// killed instance stops getting new visits.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <QNetworkReply>

#include "support/bound_client.h"
#include "support/haproxy_server.h"
#include "support/service_fixture.h"

namespace vornik::service {
namespace {

using test::HaproxyServer;

// haproxy connects to the instances from here; the tests' clients use other loopback addresses.
const QStringList trustingTheProxy{"--trusted-proxy", "127.0.0.1"};

class HaproxyFrontTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (test::findProgram("haproxy").empty()) GTEST_SKIP() << "haproxy is not installed";
    }

    // The proxy in front of these instances, once its checks found each of them up.
    std::unique_ptr<HaproxyServer> proxyFor(const std::vector<const ServiceProcess*>& instances) {
        std::vector<int> ports;
        for (const ServiceProcess* instance : instances) ports.push_back(instance->port());
        auto proxy = std::make_unique<HaproxyServer>(VORNIK_HAPROXY_EXAMPLE, ports);
        for (std::size_t i = 0; i < ports.size(); ++i) {
            const std::string name = HaproxyServer::serverName(i);
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return proxy->serverStat(name, "check_status") == "L7OK"; }, timeoutMs))
                << name << "\n"
                << proxy->log();
        }
        return proxy;
    }

    static QUrl through(const HaproxyServer& proxy, const QString& scheme, const QString& path) {
        QUrl url;
        url.setScheme(scheme);
        url.setHost(QStringLiteral("127.0.0.1"));
        url.setPort(proxy.port());
        url.setPath(path);
        return url;
    }
    // What a browser that loaded the page from the proxy sends.
    static QString origin(const HaproxyServer& proxy) {
        return QStringLiteral("http://127.0.0.1:") + QString::number(proxy.port());
    }
};

TEST_F(HaproxyFrontTest, CarriesAVisitThroughTheProxyToAnInstanceThatTrustsIt) {
    ServiceProcess service(60, trustingTheProxy);
    ASSERT_TRUE(service.running());
    const std::unique_ptr<HaproxyServer> proxy = proxyFor({&service});

    const std::unique_ptr<QNetworkReply> page = service.fetch(through(*proxy, "http", "/"));
    EXPECT_EQ(page->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    EXPECT_TRUE(page->readAll().contains("id=\"code\""));

    Client customer(origin(*proxy));
    ASSERT_TRUE(customer.open(through(*proxy, "ws", "/ws/customer")));
    const QString code = customer.next("visit").value(u"code").toString();
    ASSERT_EQ(code.size(), 6);
    EXPECT_EQ(customer.next("state").value(u"state"), "waiting");

    BoundClient helper(QHostAddress("127.0.0.2"));
    ASSERT_TRUE(helper.open(through(*proxy, "ws", "/ws/helper")));
    helper.send({{"type", "hello"}, {"platform", "linux"}, {"version", "0.1.0"}});
    EXPECT_EQ(helper.next().value(u"type"), "need-code");
    helper.send({{"type", "code"}, {"code", code}});
    EXPECT_EQ(customer.next("state").value(u"state"), "helper");

    Client console(origin(*proxy));
    ASSERT_TRUE(console.open(through(*proxy, "ws", "/ws/tech"), service.cookie()));
    EXPECT_FALSE(console.next("visits").isEmpty());
}

TEST_F(HaproxyFrontTest, RefusesPagesThroughAProxyItWasNotToldToTrust) {
    ServiceProcess service(60);
    ASSERT_TRUE(service.running());
    const std::unique_ptr<HaproxyServer> proxy = proxyFor({&service});
    // The browser's Origin names the proxy, not the port the instance sees the socket on.
    Client customer(origin(*proxy));
    customer.open(through(*proxy, "ws", "/ws/customer"));
    EXPECT_TRUE(customer.waitClosed());
}

TEST_F(HaproxyFrontTest, CountsEachClientBehindTheProxyByItsOwnAddress) {
    ServiceProcess service(60, trustingTheProxy + QStringList{"--helpers-per-address", "1"});
    ASSERT_TRUE(service.running());
    const std::unique_ptr<HaproxyServer> proxy = proxyFor({&service});
    const auto greeted = [](BoundClient& helper, const QUrl& url) {
        if (!helper.open(url)) return false;
        helper.send({{"type", "hello"}, {"platform", "linux"}, {"version", "0.1.0"}});
        return helper.next().value(u"type") == "need-code";
    };
    const QUrl proxied = through(*proxy, "ws", "/ws/helper");
    const QUrl direct = service.ws("/ws/helper");
    // Forged headers from a client that is no trusted proxy.
    const QByteArray forgedA = "X-Forwarded-For: 192.0.2.1\r\n";
    const QByteArray forgedB = "X-Forwarded-For: 192.0.2.2\r\n";
    const struct {
        const char* source;
        QByteArray headers;
        bool viaProxy;
        bool admitted;
    } rows[] = {
        {"127.0.0.2", {}, true, true},
        {"127.0.0.2", {}, true, false},  // the same client, its one helper taken
        {"127.0.0.3", {}, true, true},   // another client through the same proxy
        {"127.0.0.4", forgedA, false, true},
        {"127.0.0.4", forgedB, false, false},  // counted by its own address all the same
    };
    std::vector<std::unique_ptr<BoundClient>> helpers;
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.source) + (row.viaProxy ? " via the proxy" : " direct"));
        helpers.push_back(std::make_unique<BoundClient>(QHostAddress(row.source), row.headers));
        BoundClient& helper = *helpers.back();
        if (row.admitted) {
            EXPECT_TRUE(greeted(helper, row.viaProxy ? proxied : direct));
        } else {
            helper.open(row.viaProxy ? proxied : direct);
            EXPECT_TRUE(helper.waitClosed());
        }
    }
}

// A technician's sign-in, console page and console socket must meet on one instance, so a
// browser is kept to the instance it first reached by the proxy's cookie.
TEST_F(HaproxyFrontTest, KeepsABrowserOnTheInstanceItFirstReached) {
    ServiceProcess first(60, trustingTheProxy);
    ServiceProcess second(60, trustingTheProxy);
    ASSERT_TRUE(first.running() && second.running());
    const std::unique_ptr<HaproxyServer> proxy = proxyFor({&first, &second});

    const QUrl page = through(*proxy, "http", "/");
    const QByteArray instanceCookie =
        first.fetch(page)->rawHeader("Set-Cookie").split(';').front();
    ASSERT_TRUE(instanceCookie.startsWith("vornik-instance=")) << instanceCookie.toStdString();
    constexpr int loads = 6;
    for (int i = 0; i < loads; ++i) {
        EXPECT_EQ(first.fetch(page, QSslConfiguration::defaultConfiguration(), instanceCookie)
                      ->attribute(QNetworkRequest::HttpStatusCodeAttribute)
                      .toInt(),
                  200);
    }
    const auto answered = [&](std::size_t i) {
        return std::stoi(proxy->serverStat(HaproxyServer::serverName(i), "hrsp_2xx"));
    };
    EXPECT_EQ(std::max(answered(0), answered(1)), loads + 1) << proxy->log();
    EXPECT_EQ(std::min(answered(0), answered(1)), 0) << proxy->log();
}

TEST_F(HaproxyFrontTest, SendsNewVisitsToTheInstancesLeftWhenOneIsKilled) {
    ServiceProcess first(60, trustingTheProxy);
    ServiceProcess second(60, trustingTheProxy);
    ASSERT_TRUE(first.running() && second.running());
    const std::unique_ptr<HaproxyServer> proxy = proxyFor({&first, &second});
    const std::string killed = HaproxyServer::serverName(0);
    const std::string left = HaproxyServer::serverName(1);

    first.kill();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return proxy->serverStat(killed, "status").starts_with("DOWN"); }, timeoutMs))
        << proxy->log();
    const std::string sessionsBefore = proxy->serverStat(left, "stot");
    constexpr int visits = 4;
    std::vector<std::unique_ptr<Client>> customers;
    for (int i = 0; i < visits; ++i) {
        customers.push_back(std::make_unique<Client>(origin(*proxy)));
        ASSERT_TRUE(customers.back()->open(through(*proxy, "ws", "/ws/customer")));
        EXPECT_EQ(customers.back()->next("visit").value(u"code").toString().size(), 6);
    }
    EXPECT_EQ(std::stoi(proxy->serverStat(left, "stot")), std::stoi(sessionsBefore) + visits);
}

}  // namespace
}  // namespace vornik::service
