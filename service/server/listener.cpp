#include "server/listener.h"

#include <memory>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <QSslServer>
#include <QSslSocket>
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

// As QSslServer's own, with the gate before the handshake, so that the handshake counts
// against the request deadline: QSslServer makes its socket out of reach, and announces it only
// once the client sends its first bytes, which a client holding the connection never does.
// Still a QSslServer, so that the HTTP server knows its connections for TLS ones.
class LowDelaySslServer final : public QSslServer {
  public:
    explicit LowDelaySslServer(ConnectionGate& gate) : gate_(gate) {}

  protected:
    void incomingConnection(qintptr descriptor) override {
        std::optional<ConnectionPlace> place = gate_.admit(descriptor);
        if (!place) return;
        sendWithoutDelay(descriptor);
        auto owned = std::make_unique<QSslSocket>(this);
        owned->setSslConfiguration(sslConfiguration());
        if (!owned->setSocketDescriptor(descriptor)) return;
        QSslSocket* socket = owned.release();
        gate_.watch(*socket, std::move(*place));
        // Until the handshake ends the socket is this server's to delete; then the HTTP
        // server's.
        QObject::connect(socket, &QSslSocket::disconnected, this,
                         [socket] { socket->deleteLater(); });
        QObject::connect(socket, &QSslSocket::encrypted, this, [this, socket] {
            socket->disconnect(this);
            addPendingConnection(socket);
        });
        socket->startServerEncryption();
    }

  private:
    ConnectionGate& gate_;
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
