#include "server/listener.h"

#include <memory>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <QSslServer>
#include <QTcpServer>

namespace vornik::service {

namespace {

// Set on the descriptor as it is accepted: the socket that QHttpServer builds on it, and the
// QWebSocket that later takes that over, offer no hook to set it themselves.
void sendWithoutDelay(qintptr descriptor) {
    const int on = 1;
    ::setsockopt(static_cast<int>(descriptor), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

class LowDelayTcpServer final : public QTcpServer {
  protected:
    void incomingConnection(qintptr descriptor) override {
        sendWithoutDelay(descriptor);
        QTcpServer::incomingConnection(descriptor);
    }
};

class LowDelaySslServer final : public QSslServer {
  protected:
    void incomingConnection(qintptr descriptor) override {
        sendWithoutDelay(descriptor);
        QSslServer::incomingConnection(descriptor);
    }
};

std::unique_ptr<QTcpServer> makeServer(const std::optional<QSslConfiguration>& tls) {
    if (!tls) return std::make_unique<LowDelayTcpServer>();
    auto server = std::make_unique<LowDelaySslServer>();
    server->setSslConfiguration(*tls);
    return server;
}

}  // namespace

quint16 listenWithoutDelay(QAbstractHttpServer& http, const QHostAddress& address, quint16 port,
                           const std::optional<QSslConfiguration>& tls) {
    std::unique_ptr<QTcpServer> server = makeServer(tls);
    if (!server->listen(address, port)) return 0;
    const quint16 listening = server->serverPort();
    // The HTTP server becomes the listener's parent.
    http.bind(server.release());
    return listening;
}

}  // namespace vornik::service
