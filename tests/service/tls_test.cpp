// The service binary over TLS, with a certificate authority and a certificate for this machine
// made by the test; the clients trust that authority on their own sockets only.
#include <memory>
#include <optional>

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>

#include "support/socket_options.h"
#include "support/service_fixture.h"
#include "test_certificates.h"

namespace vornik::service {
namespace {

// Each test gets its own directory, certificates and service process. The steps of SetUp depend on
// each other: the service is given the paths of the certificate and key, so both files must exist
// before it starts.
class TlsServiceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(directory_.isValid());
        ASSERT_TRUE(makeCertificates(directory_.path()));
        service_.emplace(60, QStringList{"--tls-cert", directory_.filePath("server.pem"),
                                         "--tls-key", directory_.filePath("server.key")});
        ASSERT_TRUE(service_->running());
        ASSERT_EQ(service_->http("/").scheme(), "https");
        // This is a copy, so replacing its authorities leaves the default of the whole process
        // alone. With ca.pem as the only authority, a server certificate signed by anyone else
        // fails the handshake.
        trusted_ = QSslConfiguration::defaultConfiguration();
        trusted_.setCaCertificates(
            QSslCertificate::fromPath(directory_.filePath("ca.pem"), QSsl::Pem));
    }

    // Fetches a session cookie over TLS, then opens a WebSocket to `path` with the given Origin.
    // The result of open() is not checked here, because some callers want the connection refused;
    // they look at what arrives instead.
    std::unique_ptr<Client> client(const QString& origin, const char* path) {
        auto client = std::make_unique<Client>(origin);
        client->setSslConfiguration(trusted_);
        client->open(service_->ws(path), service_->cookie(trusted_));
        return client;
    }

    // Members are destroyed in reverse order, so the directory with the certificates outlives the
    // service started from them.
    QTemporaryDir directory_;
    std::optional<ServiceProcess> service_;
    QSslConfiguration trusted_;
};

TEST_F(TlsServiceTest, CarriesAVisitOverTlsWithoutDelay) {
    // Over TLS the session cookie is for TLS only.
    const QByteArray cookie = service_->cookie(trusted_);
    EXPECT_TRUE(service_->setCookie().contains("; Secure")) << service_->setCookie().toStdString();
    const std::unique_ptr<QNetworkReply> reply =
        service_->fetch(service_->http("/tech"), trusted_, cookie);
    EXPECT_EQ(reply->error(), QNetworkReply::NoError) << reply->errorString().toStdString();
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);

    const std::unique_ptr<Client> customer = client(service_->origin(), "/ws/customer");
    const QString code = customer->next("visit").value(u"code").toString();
    ASSERT_FALSE(code.isEmpty());
    EXPECT_EQ(customer->next("state").value(u"state"), "waiting");
    const std::unique_ptr<Client> console = client(service_->origin(), "/ws/tech");
    ASSERT_FALSE(console->next("visits").isEmpty());
    const std::unique_ptr<Client> helper = client(QString(), "/ws/helper");
    helper->send({{"type", "hello"}, {"platform", "linux"}, {"version", "0.1.0"}});
    // The helper greets and is asked for a code before it sends one; a code sent earlier gets no
    // answer.
    ASSERT_EQ(helper->next().value(u"type"), "need-code");
    helper->send({{"type", "code"}, {"code", code}});
    EXPECT_EQ(customer->next("state").value(u"state"), "helper");

    const struct {
        const char* name;
        const Client& client;
    } rows[] = {{"customer", *customer}, {"console", *console}, {"helper", *helper}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The socket is picked by the service's process id and this client's local port. A missing
        // answer fails apart from a false one, so a failed lookup does not look like delay.
        const std::optional<bool> noDelay =
            test::noDelayTowards(static_cast<pid_t>(service_->pid()), row.client.localPort());
        ASSERT_TRUE(noDelay.has_value());
        EXPECT_TRUE(*noDelay);
    }
}

TEST_F(TlsServiceTest, TakesPagesOnlyFromItsOwnHttpsOrigin) {
    const QString port = QString::number(service_->port());
    // Only the first row is the service's own origin; the next three differ from it in scheme,
    // host name and port alone. The other port is one lower, say 8442 for 8443, but 2 for port 1,
    // so that 0 is never used.
    const struct {
        QString origin;
        bool accepted;
    } rows[] = {
        {"https://127.0.0.1:" + port, true},
        {"http://127.0.0.1:" + port, false},
        {"https://localhost:" + port, false},
        {"https://127.0.0.1:" + QString::number(service_->port() == 1 ? 2 : service_->port() - 1),
         false},
        {"https://evil.example", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.origin.toStdString());
        const std::unique_ptr<Client> console = client(row.origin, "/ws/tech");
        if (row.accepted) {
            EXPECT_FALSE(console->next("visits").isEmpty());
        } else {
            // A refused page must see the close and no message before it.
            EXPECT_TRUE(console->waitClosed());
            EXPECT_EQ(console->unread(), 0u);
        }
    }
}

TEST_F(TlsServiceTest, SpeaksNoClearText) {
    Client plain(service_->origin());
    QUrl url = service_->ws("/ws/helper");
    url.setScheme("ws");
    EXPECT_FALSE(plain.open(url));
}

// Clear text is for loopback only, so the wildcard addresses fail. The last two rows show that a
// certificate without a key, or files holding neither, stop the start even on loopback rather than
// fall back to clear text.
TEST(ServiceOptions, RefusesToLeaveLoopbackWithoutTls) {
    const struct {
        QStringList arguments;
        bool starts;
    } rows[] = {
        {{"--listen", "127.0.0.1:0"}, true},
        {{"--listen", "[::1]:0"}, true},
        {{"--listen", "0.0.0.0:0"}, false},
        {{"--listen", "[::]:0"}, false},
        {{"--listen", "127.0.0.1:0", "--tls-cert", "/nonexistent.pem"}, false},
        {{"--listen", "127.0.0.1:0", "--tls-cert", "/dev/null", "--tls-key", "/dev/null"}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.arguments.join(' ').toStdString());
        QProcess service;
        service.start(QStringLiteral(VORNIK_SERVICE), row.arguments);
        if (row.starts) {
            // The printed line is the sign that listening began, so terminate() does not reach a
            // service that is still starting.
            ASSERT_TRUE(QTest::qWaitFor([&] { return service.canReadLine(); }, timeoutMs));
            EXPECT_TRUE(service.readLine().startsWith("listening on http://"));
            service.terminate();
            EXPECT_TRUE(service.waitForFinished(timeoutMs));
        } else {
            // A refused start must end by itself; a service that kept running would time out here.
            ASSERT_TRUE(service.waitForFinished(timeoutMs));
            EXPECT_EQ(service.exitCode(), 2);
            EXPECT_FALSE(service.readAllStandardError().trimmed().isEmpty());
        }
    }
}

}  // namespace
}  // namespace vornik::service
