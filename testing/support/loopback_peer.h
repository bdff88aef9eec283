#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QString>
#include <QWebSocket>
#include <QWebSocketServer>

class QSslConfiguration;

namespace vornik::test {

// The service's end of a WebSocket, on loopback at a port the system picks. It records the
// text frames of its latest client and how that client left. Waits give up after ten seconds.
class LoopbackPeer {
  public:
    explicit LoopbackPeer(QWebSocketServer::SslMode mode = QWebSocketServer::NonSecureMode);
    ~LoopbackPeer();
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    void setSslConfiguration(const QSslConfiguration& config);
    bool listen();
    quint16 port() const { return server_.serverPort(); }
    std::string url(std::string_view scheme = "ws", std::string_view path = "/",
                    std::string_view host = "127.0.0.1") const;

    // The latest client, once its handshake has completed; none before.
    QWebSocket* client() const;
    // Clients whose handshake completed, from the first on.
    std::size_t clientCount() const { return clients_.size(); }
    bool waitForClient(std::size_t count = 1);
    // The path the latest client asked for.
    const std::string& path() const;

    void send(const std::string& text);
    // Drops the TCP connection without a closing handshake.
    void drop();

    const std::vector<std::string>& texts() const;
    bool waitForTexts(std::size_t count);

    // The code of the client's closing handshake, once one arrived; a connection that just
    // went has none.
    std::optional<int> closeCode() const;
    QString closeReason() const;
    bool waitForCloseCode();
    // The connection broke without a handshake, on either side.
    bool dropped() const;
    // The connection is gone, with or without a handshake.
    bool gone() const;
    bool waitForGone();

  private:
    struct Client;

    void accept();

    QWebSocketServer server_;
    // Declared after the server: a client must go before the server it came from.
    std::vector<std::unique_ptr<Client>> clients_;
};

}  // namespace vornik::test
