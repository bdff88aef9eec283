/*
 * Plays the server end of WebSocket connections and records how each client behaved. accept makes
 * one record per connection and ties the socket's signals to it; the accessors read the newest
 * record, so they start afresh when another client connects. The waits run Qt's event loop, which
 * delivers those signals, and check the records meanwhile.
 */
#include "support/loopback_peer.h"

#include <QHostAddress>
#include <QSslConfiguration>
#include <QTest>

namespace vornik::test {

namespace {

constexpr int deadlineMs = 10000;

}  // namespace

// One connection and what it did. The socket's handlers hold a plain pointer to this record, so it
// cannot be copied, and it lives behind a unique_ptr that keeps its address when clients_ grows.
struct LoopbackPeer::Client {
    Client() = default;
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;
    // A socket closes as it goes, and its signals must not reach a record that is half gone.
    ~Client() {
        if (socket) socket->disconnect();
    }

    std::string path;
    std::vector<std::string> texts;
    std::optional<int> closeCode;
    QString closeReason;
    bool dropped = false;
    bool gone = false;
    std::unique_ptr<QWebSocket> socket;
};

LoopbackPeer::LoopbackPeer(QWebSocketServer::SslMode mode)
    : server_(QStringLiteral("loopback peer"), mode) {
    QObject::connect(&server_, &QWebSocketServer::newConnection, &server_, [this] { accept(); });
}

// Defined here, where Client is complete: the header only declares it, and unique_ptr needs the
// full type to delete it.
LoopbackPeer::~LoopbackPeer() = default;

void LoopbackPeer::setSslConfiguration(const QSslConfiguration& config) {
    server_.setSslConfiguration(config);
}

bool LoopbackPeer::listen() {
    return server_.listen(QHostAddress::LocalHost, 0);
}

std::string LoopbackPeer::url(std::string_view scheme, std::string_view path,
                              std::string_view host) const {
    return std::string(scheme) + "://" + std::string(host) + ":" + std::to_string(port()) +
           std::string(path);
}

void LoopbackPeer::accept() {
    // Takes every connection that is waiting, however many signals announced them.
    while (server_.hasPendingConnections()) {
        auto client = std::make_unique<Client>();
        // Qt makes the socket a child of the server. The record owns it as well, and has to delete
        // it while the server still exists.
        client->socket.reset(server_.nextPendingConnection());
        Client* c = client.get();
        QWebSocket* socket = c->socket.get();
        c->path = socket->requestUrl().path().toStdString();
        QObject::connect(socket, &QWebSocket::textMessageReceived, socket,
                         [c](const QString& text) { c->texts.push_back(text.toStdString()); });
        // Qt reports code 1000 also for a connection that broke; only a closing handshake
        // announces itself before the end.
        QObject::connect(socket, &QWebSocket::aboutToClose, socket, [c] {
            // The first code stands, and after a drop none is recorded.
            if (!c->dropped && !c->closeCode) {
                c->closeCode = c->socket->closeCode();
                c->closeReason = c->socket->closeReason();
            }
        });
        QObject::connect(socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error),
                         socket, [c](QAbstractSocket::SocketError) {
                             // An error after a closing handshake does not count as a drop.
                             if (!c->closeCode) c->dropped = true;
                         });
        QObject::connect(socket, &QWebSocket::disconnected, socket, [c] { c->gone = true; });
        clients_.push_back(std::move(client));
    }
}

QWebSocket* LoopbackPeer::client() const {
    return clients_.empty() ? nullptr : clients_.back()->socket.get();
}

bool LoopbackPeer::waitForClient(std::size_t count) {
    // Records stay after their clients have left, so this counts all clients so far, not those
    // still connected.
    return QTest::qWaitFor([&] { return clients_.size() >= count; }, deadlineMs);
}

const std::string& LoopbackPeer::path() const {
    // Static, because the caller gets a reference that must outlive this call.
    static const std::string none;
    return clients_.empty() ? none : clients_.back()->path;
}

void LoopbackPeer::send(const std::string& text) {
    if (QWebSocket* c = client()) c->sendTextMessage(QString::fromStdString(text));
}

void LoopbackPeer::drop() {
    if (clients_.empty()) return;
    // Set before the abort, so that a handler running during it finds the drop noted and records
    // no close code.
    clients_.back()->dropped = true;
    clients_.back()->socket->abort();
}

const std::vector<std::string>& LoopbackPeer::texts() const {
    static const std::vector<std::string> none;
    return clients_.empty() ? none : clients_.back()->texts;
}

bool LoopbackPeer::waitForTexts(std::size_t count) {
    // The newest client is looked up at each check, so one that connects during the wait starts
    // the count again from its own frames.
    return QTest::qWaitFor([&] { return texts().size() >= count; }, deadlineMs);
}

std::optional<int> LoopbackPeer::closeCode() const {
    return clients_.empty() ? std::nullopt : clients_.back()->closeCode;
}

QString LoopbackPeer::closeReason() const {
    return clients_.empty() ? QString() : clients_.back()->closeReason;
}

bool LoopbackPeer::waitForCloseCode() {
    return QTest::qWaitFor([this] { return closeCode().has_value(); }, deadlineMs);
}

bool LoopbackPeer::dropped() const {
    return !clients_.empty() && clients_.back()->dropped;
}

bool LoopbackPeer::gone() const {
    return !clients_.empty() && clients_.back()->gone;
}

bool LoopbackPeer::waitForGone() {
    return QTest::qWaitFor([this] { return gone(); }, deadlineMs);
}

}  // namespace vornik::test
