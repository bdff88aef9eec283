#include "server/listener.h"

#include <memory>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>

namespace vornik::service {

namespace {

// Set on the descriptor as it is accepted: the socket that QHttpServer builds on it, and the
// QWebSocket that later takes that over, offer no hook to set it themselves.
void sendWithoutDelay(qintptr descriptor) {
    const int on = 1;
    ::setsockopt(static_cast<int>(descriptor), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

class LowDelayTcpServer final : public QTcpServer {
  public:
    explicit LowDelayTcpServer(ConnectionGate& gate) : gate_(gate) {}

  protected:
    // As QTcpServer's own, with the gate before the HTTP server.
    void incomingConnection(qintptr descriptor) override {
        std::optional<ConnectionPlace> place = gate_.admit(descriptor);
        if (!place) return;
        sendWithoutDelay(descriptor);
        auto socket = std::make_unique<QTcpSocket>(this);
        if (!socket->setSocketDescriptor(descriptor)) return;
        gate_.watch(*socket, std::move(*place));
        addPendingConnection(socket.release());
    }

  private:
    ConnectionGate& gate_;
};

// QSslServer makes the socket itself and announces it as its handshake starts, which is where
// the gate takes it: the handshake counts against the request deadline.
class LowDelaySslServer final : public QSslServer {
  public:
    explicit LowDelaySslServer(ConnectionGate& gate) : gate_(gate) {
        QObject::connect(this, &QSslServer::startedEncryptionHandshake, this,
                         [this](QSslSocket* socket) {
                             if (admitted_) gate_.watch(*socket, std::move(*admitted_));
                             admitted_.reset();
                         });
    }

  protected:
    void incomingConnection(qintptr descriptor) override {
        std::optional<ConnectionPlace> place = gate_.admit(descriptor);
        if (!place) return;
        admitted_.emplace(std::move(*place));
        sendWithoutDelay(descriptor);
        QSslServer::incomingConnection(descriptor);
        // Given back here when the socket could not be made.
        admitted_.reset();
    }

  private:
    ConnectionGate& gate_;
    std::optional<ConnectionPlace> admitted_;
};

std::unique_ptr<QTcpServer> makeServer(ConnectionGate& gate,
                                       const std::optional<QSslConfiguration>& tls) {
    if (!tls) return std::make_unique<LowDelayTcpServer>(gate);
    auto server = std::make_unique<LowDelaySslServer>(gate);
    server->setSslConfiguration(*tls);
    return server;
}

}  // namespace

quint16 listenWithoutDelay(QAbstractHttpServer& http, ConnectionGate& gate,
                           const QHostAddress& address, quint16 port,
                           const std::optional<QSslConfiguration>& tls) {
    std::unique_ptr<QTcpServer> server = makeServer(gate, tls);
    if (!server->listen(address, port)) return 0;
    const quint16 listening = server->serverPort();
    // The HTTP server becomes the listener's parent.
    http.bind(server.release());
    return listening;
}

}  // namespace vornik::service
