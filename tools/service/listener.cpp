#include "tools/service/listener.h"

#include <memory>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <QTcpServer>

namespace vornik::service {

namespace {

// Sets the option on the descriptor as it is accepted: the QTcpSocket that QHttpServer builds
// on it, and the QWebSocket that later takes that over, offer no hook to set it themselves.
class LowDelayTcpServer final : public QTcpServer {
  protected:
    void incomingConnection(qintptr descriptor) override {
        const int on = 1;
        ::setsockopt(static_cast<int>(descriptor), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        QTcpServer::incomingConnection(descriptor);
    }
};

}  // namespace

quint16 listenWithoutDelay(QAbstractHttpServer& http, const QHostAddress& address, quint16 port) {
    auto server = std::make_unique<LowDelayTcpServer>();
    if (!server->listen(address, port)) return 0;
    const quint16 listening = server->serverPort();
    // The HTTP server becomes the listener's parent.
    http.bind(server.release());
    return listening;
}

}  // namespace vornik::service
