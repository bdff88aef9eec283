#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QHostAddress>
#include <QHttpServer>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWebSocket>

#include "rules/visits.h"
#include "server/accounts_watcher.h"
#include "server/audit_log.h"
#include "server/connection_gate.h"
#include "server/connection_limits.h"
#include "server/heartbeat.h"
#include "server/redis_address.h"
#include "server/remote_peers.h"
#include "server/routes.h"
#include "server/shared_state.h"
#include "server/sign_in.h"

namespace vornik::service {

// How technicians sign in: with the accounts of a file the service follows, and with a secret
// for the local account; without either, a made secret signs the local account in once.
struct Technicians {
    std::optional<QByteArray> secret;
    std::optional<QString> accountsFile;
    QString localName = QStringLiteral("Technician");
};

// The service side of a support visit: serves the customer page and the technician console,
// and joins each visit's customer page, helper and console over WebSockets on one port.
class Service {
  public:
    // iceServers: STUN or TURN URLs handed to both pages for the screen picture's peer
    // connection. Without a secret or accounts, a secret is made that signs in once, through
    // oneTimeSecret().
    Service(std::chrono::milliseconds expiry, const AttemptLimits& limits,
            const ConnectionLimits& connectionLimits, QStringList iceServers,
            const Technicians& technicians);
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // The port listened on, or 0 when the address cannot be had. With `tls`, pages and sockets
    // are served over TLS only.
    quint16 listen(const QHostAddress& address, quint16 port,
                   const std::optional<QSslConfiguration>& tls);

    const QByteArray& oneTimeSecret() const { return signIn_.oneTimeSecret(); }

    // Takes these proxies' word on the clients behind their connections; before listen().
    void trustProxies(const TrustedProxies& proxies) {
        proxies_ = proxies;
        gate_.trustProxies(proxies);
    }

    // Each visit's steps go to `log` from now on.
    void keepAudit(std::unique_ptr<AuditLog> log) { audit_ = std::move(log); }

    // Opens visits under numbers reserved in the Redis at `address`, which the other instances
    // share; while it cannot be reached, customer pages are refused. Before listen().
    void shareThrough(const RedisAddress& address);

  private:
    void acceptSockets();
    void accept(QWebSocket* socket);
    // A console whose session another instance made joins once Redis has it, and is refused
    // when Redis has none or gives no answer.
    void admitSharedConsole(QWebSocket* socket);
    // A helper joins once Redis gave it a place under the cap of its address.
    void admitSharedHelper(QWebSocket* socket);
    // A socket whose admission waits for Redis, and what it said meanwhile.
    struct Waiting {
        QPointer<QWebSocket> socket;
        QMetaObject::Connection keeping;
        std::shared_ptr<std::vector<QString>> early;
        // Whether the socket is still open, its words no longer kept.
        bool stillThere() const;
    };
    Waiting hold(QWebSocket* socket);
    // `early`: what the socket said before it was admitted; `place`: a helper's place under
    // the cap its address has on all instances.
    void admit(SocketRole role, QWebSocket* socket, const std::vector<QString>& early,
               std::optional<HelperPlaces::Place> place = std::nullopt);
    QString helperSource(const QWebSocket& socket) const;
    void received(PeerId peer, QWebSocket* socket, const QString& text);
    bool admitted(SocketRole role, const QWebSocket& socket) const;
    const RoleLimits& roleLimits(SocketRole role) const;
    // What a peer joining is sent first; nothing when its socket is refused.
    std::optional<Outcome> join(SocketRole role, PeerId peer, QWebSocket* socket);
    std::optional<Outcome> joinHelper(PeerId peer, QWebSocket* socket);
    std::optional<Outcome> joinCustomerPage(PeerId peer, QWebSocket* socket);
    // The page's visit opens once its number is reserved, unless it left meanwhile.
    void openReserved(PeerId peer, const std::optional<QString>& code);
    void refuseCustomerPage(PeerId peer);
    std::optional<Outcome> joinConsole(PeerId peer, QWebSocket* socket);
    // The local consoles follow another instance's list of visits.
    void listChanged(const QByteArray& from, const QJsonObject& change);
    // The local consoles stop listing the visits of an instance that is gone, which cannot
    // tell them itself.
    void unlistVisitsOf(const QByteArray& instance);
    // The consoles of sessions that ended close, as if their technicians had left.
    void closeConsoles(const std::vector<QByteArray>& sessions);
    // The pages hear of the ICE servers before anything else.
    Outcome withIceServers(PeerId peer, Outcome outcome) const;
    void dropped(QWebSocket* socket);
    // A peer whose network went quiet leaves as one whose connection dropped.
    void silent(QWebSocket* socket);
    void apply(const Outcome& outcome);
    void send(QWebSocket* socket, const QJsonObject& message);
    // Forgets the local peer's socket and closes it.
    void closeLocal(PeerId peer);

    // Relaying to the instance that owns a visit, when instances share (service_relay.cpp).
    // Whether the message was taken care of here, sent on or held for a look-up.
    bool relayed(PeerId peer, const QJsonObject& message);
    void relayByOwner(PeerId peer, const QJsonObject& message, const QString& code,
                      const std::optional<QByteArray>& owner);
    void sendToOwner(PeerId peer, const QByteArray& owner, const char* op,
                     const QJsonObject& message);
    void heard(const QJsonObject& envelope);
    void remoteJoined(const QJsonObject& envelope);
    void instanceGone(const QByteArray& instance);

    // Control's input between two other instances without the hop through the owner, which
    // decides (service_shortcut.cpp).
    void setUpShortcut(const ControlBegan& began);
    void withdrawShortcut(const QString& code);
    // On the console's instance: whether the message was input that took its route.
    bool tookShortcut(PeerId console, const QJsonObject& message);
    // On the helper's instance, this one included.
    void deliverShortcutInput(const QByteArray& from, PeerId console, PeerId helper,
                              const QJsonObject& message);
    // Whether the envelope was one of the shortcut's.
    bool heardShortcut(const QString& op, const QJsonObject& envelope);

    ConnectionLimits connectionLimits_;
    TrustedProxies proxies_;
    // Before the HTTP server, which holds the sockets that give their places back to these.
    DeadlineQueue deadlines_;
    ConnectionGate gate_;
    Visits visits_;
    // After the visits, whose numbers it keeps reserved.
    std::unique_ptr<SharedState> shared_;
    std::chrono::milliseconds expiry_;
    int helpersPerAddress_;
    QStringList iceServers_;
    SignIn signIn_;
    std::unique_ptr<AccountsWatcher> accounts_;
    // Each console's sign-in session.
    std::map<PeerId, QByteArray> consoleSessions_;
    // What an instance relaying a local peer to another needs to tell it.
    struct Local {
        SocketRole role = SocketRole::Helper;
        QString source;
        QJsonObject hello;
        QString techName;
        QString techLogin;
        std::optional<HelperPlaces::Place> place;
    };
    std::map<PeerId, Local> locals_;
    RemotePeers remote_;
    std::unique_ptr<AuditLog> audit_;
    QHttpServer http_;
    bool secure_ = false;
    PeerId lastPeer_ = 0;
    std::map<QWebSocket*, PeerId> peers_;
    std::map<PeerId, QWebSocket*> sockets_;
    QTimer sweep_;
    Heartbeat heartbeat_;
    // Parent and signal context of every socket; declared last so that it goes first and
    // no socket signal reaches the maps while they are destroyed.
    QObject context_;
};

}  // namespace vornik::service
