#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QUrl>
#include <QWebSocket>

#include <gtest/gtest.h>

#include "support/inbox.h"

inline void PrintTo(const QJsonObject& message, std::ostream* out) {
    *out << QJsonDocument(message).toJson(QJsonDocument::Compact).toStdString();
}
inline void PrintTo(const QJsonValue& value, std::ostream* out) {
    *out << QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).toStdString();
}

namespace vornik::service {

// The real service binary on a free loopback port.
class ServiceProcess {
  public:
    // `inChild` runs in the service's process before it starts, to set what it inherits.
    explicit ServiceProcess(int expirySeconds, const QStringList& options = {},
                            const std::function<void()>& inChild = {})
        : expirySeconds_(expirySeconds), options_(options) {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (inChild) process_.setChildProcessModifier(inChild);
        start(QStringLiteral("127.0.0.1:0"));
    }
    ~ServiceProcess() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(timeoutMs);
        }
    }
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;

    bool running() const {
        return process_.state() == QProcess::Running && base_.isValid() && base_.port() > 0;
    }
    qint64 pid() const { return process_.processId(); }
    int port() const { return base_.port(); }
    QUrl http(const QString& path) const { return base_.resolved(QUrl(path)); }
    QUrl ws(const QString& path) const {
        QUrl url = http(path);
        url.setScheme(base_.scheme() == u"https" ? QStringLiteral("wss") : QStringLiteral("ws"));
        return url;
    }
    QString origin() const { return base_.toString(); }
    const QUrl& signInLink() const { return signInLink_; }

    // A technician's session cookie, from the one-time link the first time it is asked for.
    QByteArray cookie(const QSslConfiguration& tls = QSslConfiguration::defaultConfiguration()) {
        if (setCookie_.isEmpty()) setCookie_ = fetch(signInLink_, tls)->rawHeader("Set-Cookie");
        return setCookie_.split(';').front();
    }
    // The whole Set-Cookie header that cookie() came from.
    const QByteArray& setCookie() const { return setCookie_; }

    // An HTTP answer as it comes, redirects not followed; POSTs `form` when given one.
    std::unique_ptr<QNetworkReply> fetch(
        const QUrl& url, const QSslConfiguration& tls = QSslConfiguration::defaultConfiguration(),
        const QByteArray& cookie = {}, const std::optional<QByteArray>& form = std::nullopt) {
        QNetworkRequest request(url);
        request.setSslConfiguration(tls);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::ManualRedirectPolicy);
        if (!cookie.isEmpty()) request.setRawHeader("Cookie", cookie);
        std::unique_ptr<QNetworkReply> reply;
        if (form) {
            request.setHeader(QNetworkRequest::ContentTypeHeader,
                              QStringLiteral("application/x-www-form-urlencoded"));
            reply.reset(network_.post(request, *form));
        } else {
            reply.reset(network_.get(request));
        }
        if (!QTest::qWaitFor([&] { return reply->isFinished(); }, timeoutMs)) reply->abort();
        return reply;
    }

    // Asks the service to end and tells whether it ended cleanly.
    bool stop() {
        process_.terminate();
        return process_.waitForFinished(timeoutMs) &&
               process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
    }

    // Ends the service as a crash would: SIGKILL, nothing cleaned up.
    void kill() {
        process_.kill();
        process_.waitForFinished(timeoutMs);
    }
    // Starts it again, killed first if it still runs, on the same port with the same options;
    // it prints a new sign-in link, and the cookie is asked for anew. The port was free a
    // moment ago, but another program could take it in between.
    bool restart() {
        if (process_.state() != QProcess::NotRunning) kill();
        const QString address = QStringLiteral("127.0.0.1:") + QString::number(base_.port());
        process_.readAll();
        base_.clear();
        signInLink_.clear();
        setCookie_.clear();
        start(address);
        return running();
    }

  private:
    void start(const QString& address) {
        process_.start(
            QStringLiteral(VORNIK_SERVICE),
            QStringList{QStringLiteral("--listen"), address, QStringLiteral("--expire-seconds"),
                        QString::number(expirySeconds_)} +
                options_);
        if (!QTest::qWaitFor([this] { return process_.canReadLine(); }, timeoutMs)) return;
        const QString line = QString::fromUtf8(process_.readLine()).trimmed();
        const QString prefix = QStringLiteral("listening on ");
        if (line.startsWith(prefix)) base_ = QUrl(line.mid(prefix.size()));
        // The one-time sign-in link follows unless a secret or accounts were given.
        if (options_.contains(QStringLiteral("--tech-secret-file")) ||
            options_.contains(QStringLiteral("--accounts"))) {
            return;
        }
        if (!QTest::qWaitFor([this] { return process_.canReadLine(); }, timeoutMs)) return;
        const QString link = QString::fromUtf8(process_.readLine()).trimmed();
        const QString linkPrefix = QStringLiteral("technician sign-in: ");
        if (link.startsWith(linkPrefix)) signInLink_ = QUrl(link.mid(linkPrefix.size()));
    }

    int expirySeconds_;
    QStringList options_;
    QProcess process_;
    QUrl base_;
    QUrl signInLink_;
    QByteArray setCookie_;
    QNetworkAccessManager network_;
};

// One WebSocket peer of the service.
class Client : public Inbox {
  public:
    explicit Client(const QString& origin = QString()) : socket_(origin) {
        QObject::connect(&socket_, &QWebSocket::textMessageReceived,
                         [this](const QString& frame) { arrived(frame); });
        QObject::connect(&socket_, &QWebSocket::disconnected, [this] { ended(); });
    }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // With a technician's session cookie when given one.
    bool open(const QUrl& url, const QByteArray& cookie = {}) {
        QNetworkRequest request(url);
        if (!cookie.isEmpty()) request.setRawHeader("Cookie", cookie);
        socket_.open(request);
        return QTest::qWaitFor(
                   [this] {
                       return socket_.state() == QAbstractSocket::ConnectedState || closed();
                   },
                   timeoutMs) &&
               !closed();
    }
    void send(const QJsonObject& message) { socket_.sendTextMessage(text(message)); }
    void sendText(const QString& frame) { socket_.sendTextMessage(frame); }
    void close() { socket_.close(); }
    quint16 localPort() const { return socket_.localPort(); }
    void setSslConfiguration(const QSslConfiguration& config) {
        socket_.setSslConfiguration(config);
    }

  private:
    // Last, so that it goes first and its last signals still find the members above.
    QWebSocket socket_;
};

}  // namespace vornik::service
