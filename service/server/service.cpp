/*
 * Connects WebSockets to the visit rules and carries out what those rules decide. A socket is
 * checked in accept(), may wait for Redis, and is then given a peer number in admit(); its
 * messages go through received() to `visits_`, whose Outcome apply() turns into sends, closes and
 * news for other instances. `peers_` and `sockets_` map the same connections in opposite
 * directions and have to change together. A socket leaves them before it is closed or deleted, so
 * that its later disconnect finds nothing to undo. With shared state, peers of other instances are
 * reached over the bus, and shareThrough() belongs before listen(), because what is recorded for a
 * peer depends on shared state being there when it is admitted.
 */
#include "server/service.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <utility>

#include <QJsonDocument>
#include <QPointer>
#include <QRandomGenerator>

#include "rules/incoming.h"
#include "rules/outgoing.h"
#include "rules/protocol.h"
#include "server/attempt_source.h"
#include "server/health.h"
#include "server/listener.h"
#include "server/role_limits.h"
#include "server/routes.h"

namespace vornik::service {

namespace {

// Every message of the protocol is far smaller; bigger frames are refused unread.
constexpr qint64 maxMessageBytes = 16 * 1024;

// A console waiting for its session to be found in Redis has no reason to say more than this.
constexpr std::size_t maxEarlyMessages = 16;

// Closed from the event loop: Qt still reads the socket after announcing it.
void refuse(QWebSocket* socket, QWebSocketProtocol::CloseCode code) {
    // The socket is also the context of the queued call, so the call is discarded if the socket is
    // deleted first.
    QMetaObject::invokeMethod(
        socket, [socket, code] { socket->close(code); }, Qt::QueuedConnection);
}

const QString heartbeatText = QStringLiteral(R"({"type":"heartbeat"})");

bool isHeartbeat(const QJsonObject& message) {
    return message.value(QStringLiteral("type")).toString() ==
           QLatin1String(protocol::type::heartbeat);
}

// Puts `from` after what `to` already holds, so deliveries keep their order. Each list is joined
// by hand: a field added to Outcome has to be added here too, or withIceServers() would lose it
// without a sound.
void append(Outcome& to, Outcome from) {
    std::move(from.deliveries.begin(), from.deliveries.end(), std::back_inserter(to.deliveries));
    to.closes.insert(to.closes.end(), from.closes.begin(), from.closes.end());
    std::move(from.records.begin(), from.records.end(), std::back_inserter(to.records));
    std::move(from.failures.begin(), from.failures.end(), std::back_inserter(to.failures));
    std::move(from.listChanges.begin(), from.listChanges.end(), std::back_inserter(to.listChanges));
    std::move(from.controlBegan.begin(), from.controlBegan.end(),
              std::back_inserter(to.controlBegan));
    std::move(from.controlEnded.begin(), from.controlEnded.end(),
              std::back_inserter(to.controlEnded));
}


}  // namespace

// The visit rules get their clock and their random numbers as functions. The numbers come from the
// operating system's generator, and bounded(count) gives 0 up to count - 1.
Service::Service(std::chrono::milliseconds expiry, const AttemptLimits& limits,
                 const ConnectionLimits& connectionLimits, QStringList iceServers,
                 const Technicians& technicians)
    : connectionLimits_(connectionLimits),
      gate_(connectionLimits, deadlines_),
      visits_(
          expiry, limits, [] { return std::chrono::steady_clock::now(); },
          [](std::uint32_t count) { return QRandomGenerator::system()->bounded(count); }),
      expiry_(expiry),
      helpersPerAddress_(limits.helpersPerAddress),
      iceServers_(std::move(iceServers)),
      signIn_(technicians.secret, technicians.accountsFile.has_value(), technicians.localName),
      heartbeat_([this](QWebSocket* socket) { silent(socket); }) {
    // However a session ends, SignIn reports it here, and the consoles opened under it are closed.
    signIn_.onEnded([this](const std::vector<QByteArray>& sessions) { closeConsoles(sessions); });
    if (technicians.accountsFile) {
        accounts_ = std::make_unique<AccountsWatcher>(
            *technicians.accountsFile,
            [this](std::vector<Account> accounts) { signIn_.setAccounts(std::move(accounts)); });
    }
    QObject::connect(&http_, &QAbstractHttpServer::newWebSocketConnection, &context_,
                     [this] { acceptSockets(); });
    // A quarter of the expiry, held between 50 ms and one second: an expiry of 2 s is swept each
    // 500 ms, one of 100 ms each 50 ms instead of 25, and one of ten minutes each second. The
    // timer is not started here: the first customer page starts it, and apply() stops it once no
    // visit is left.
    sweep_.setInterval(
        std::clamp(expiry / 4, std::chrono::milliseconds(50), std::chrono::milliseconds(1000)));
    // A console can act only on a visit, so its session is checked while there are visits.
    QObject::connect(&sweep_, &QTimer::timeout, &context_, [this] {
        signIn_.expire(std::chrono::steady_clock::now());
        apply(visits_.expire());
    });
}

// Wires the shared state to the sign-in, the visits and the bus. The callbacks capture `this` and
// a reference into `shared_`, so that object has to stay in place for as long as they can be
// called.
void Service::shareThrough(const RedisAddress& address) {
    shared_ = std::make_unique<SharedState>(
        address, expiry_, [this](const QString& code) { return visits_.isOpen(code); });
    shared_->onFailure([this](const QString& source) { visits_.failedElsewhere(source); });
    SharedSessions& sessions = shared_->sessions();
    // SignIn gets three functions, to store, remove and look up a session. The look-up reads the
    // local mirror, so it answers at once and does not wait for Redis.
    signIn_.share({[&sessions](const QByteArray& key, const Technician& technician,
                               std::chrono::milliseconds left) {
                       sessions.store(key, {technician.login, technician.name, left});
                   },
                   [&sessions](const QByteArray& key) { sessions.remove(key); },
                   [&sessions](const QByteArray& key) {
                       return sessions.mirror().login(key, std::chrono::steady_clock::now());
                   }});
    sessions.onEnded([this](const QByteArray& key) { signIn_.endShared(key); });
    // An end published while this instance had no link is heard by its absence.
    sessions.onRead([this, &sessions] {
        const auto now = std::chrono::steady_clock::now();
        // `now` is taken once, so each adopted session is judged at the same moment.
        signIn_.endAdoptedUnless(
            [&](const QByteArray& key) { return sessions.mirror().login(key, now).has_value(); });
    });
    visits_.shareListChanges();
    shared_->visitList().onChange(
        [this](const QByteArray& from, const QJsonObject& change) { listChanged(from, change); });
    shared_->bus().onEnvelope([this](const QJsonObject& envelope) { heard(envelope); });
    shared_->bus().onGone(
        [this] {
            // The instances this one depends on: those with peers tied to it and those whose
            // visits its consoles are shown. As a set it names an instance once even when both
            // apply.
            std::set<QByteArray> related = remote_.instances();
            related.merge(shared_->visitList().listedInstances());
            return related;
        },
        [this](const QByteArray& instance) {
            instanceGone(instance);
            unlistVisitsOf(instance);
        });
    // No input crosses instances without the bus, so whatever spans them ends.
    shared_->onChanged([this](bool up) {
        // Only losing the link matters here. The visits listed for those instances are not removed
        // by this callback; the one above does that when an instance is gone.
        if (up) return;
        for (const QByteArray& instance : remote_.instances()) instanceGone(instance);
    });
}

quint16 Service::listen(const QHostAddress& address, quint16 port,
                        const std::optional<QSslConfiguration>& tls) {
    // Set before the routes are added, because their handlers copy it, and fromOwnOrigin() later
    // relies on it for each socket.
    secure_ = tls.has_value();
    addRoutes(http_, signIn_, secure_, proxies_);
    // The check's own connection holds a place, so "full" means it took the last one.
    addHealthRoute(http_, [this] {
        // Off means that no shared state was set up, which is different from a link that is down.
        const RedisLink redis =
            !shared_ ? RedisLink::Off : (shared_->up() ? RedisLink::Up : RedisLink::Down);
        return Health{gate_.full(), redis};
    });
    // Listening comes last, so that no request can arrive before its route exists.
    return listenWithoutDelay(http_, gate_, address, port, tls);
}

void Service::acceptSockets() {
    while (http_.hasPendingWebSocketConnections()) {
        QWebSocket* socket = http_.nextPendingWebSocketConnection().release();
        // release() gives up the smart pointer's ownership, and the parent takes it over.
        socket->setParent(&context_);
        // A socket may close while it waits in Qt's queue. Its disconnected signal is then already
        // past, so the handler that accept() connects would never free it.
        if (socket->state() != QAbstractSocket::ConnectedState) {
            socket->deleteLater();
            continue;
        }
        accept(socket);
    }
}

// Sorts a new socket: a console whose session is unknown here and a helper under shared limits
// wait for Redis, what is not admitted is refused, and the rest join at once.
void Service::accept(QWebSocket* socket) {
    socket->setMaxAllowedIncomingFrameSize(maxMessageBytes);
    socket->setMaxAllowedIncomingMessageSize(maxMessageBytes);
    // Connected before any decision, so that a refused or waiting socket is freed as well; for
    // those dropped() finds no peer and does nothing.
    QObject::connect(socket, &QWebSocket::disconnected, &context_, [this, socket] {
        dropped(socket);
        socket->deleteLater();
    });
    const std::optional<SocketRole> role = socketRole(socket->requestUrl().path());
    // The Origin is checked before Redis is asked. A console from a foreign page skips this branch
    // and is refused by admitted() below.
    if (role == SocketRole::Console && shared_ && fromOwnOrigin(*socket, secure_, proxies_) &&
        !signIn_.signedIn(socket->request().rawHeader("Cookie"),
                          std::chrono::steady_clock::now())) {
        admitSharedConsole(socket);
        return;
    }
    if (!role || !admitted(*role, *socket)) {
        refuse(socket, QWebSocketProtocol::CloseCodePolicyViolated);
        return;
    }
    if (role == SocketRole::Helper && shared_) {
        admitSharedHelper(socket);
        return;
    }
    admit(*role, socket, {});
}

// Copies of the returned Waiting share one list of early messages, so what arrives after the
// answer's callback has copied it is still seen there.
Service::Waiting Service::hold(QWebSocket* socket) {
    Waiting waiting{socket, {}, std::make_shared<std::vector<QString>>()};
    // The peer may speak before Redis answers; what it says is kept for its admission.
    waiting.keeping =
        QObject::connect(socket, &QWebSocket::textMessageReceived, &context_,
                         [early = waiting.early, socket](const QString& text) {
                             // The first 16 messages are kept in order; the next one closes the
                             // socket, since dropping it silently would leave a gap in what the
                             // peer said.
                             if (early->size() < maxEarlyMessages) {
                                 early->push_back(text);
                             } else {
                                 refuse(socket, QWebSocketProtocol::CloseCodeTooMuchData);
                             }
                         });
    return waiting;
}

// More than a question: it also ends the keeping. It has to be called before admit(), or the early
// list would go on collecting messages that received() already handles.
bool Service::Waiting::stillThere() const {
    QObject::disconnect(keeping);
    return socket && socket->state() == QAbstractSocket::ConnectedState;
}

// Looks in Redis for a session that this instance does not know, adopts it if found, and then runs
// the usual admission.
void Service::admitSharedConsole(QWebSocket* socket) {
    const std::optional<QByteArray> session =
        SignIn::carried(socket->request().rawHeader("Cookie"));
    if (!session) {
        refuse(socket, QWebSocketProtocol::CloseCodePolicyViolated);
        return;
    }
    const Waiting waiting = hold(socket);
    // Redis is asked by SignIn::key() of the session, while adopt() below needs the session
    // itself, so the callback carries its own copy.
    shared_->sessions().lookUp(
        SignIn::key(*session),
        [this, session = *session, waiting](const std::optional<SharedSessions::Stored>& found) {
            if (!waiting.stillThere()) return;
            if (found) {
                const auto now = std::chrono::steady_clock::now();
                // The time left is a duration, since steady clocks of different machines share no
                // zero: with 90 s left, the session ends 90 s from now on this instance's clock.
                signIn_.adopt(session, found->login, found->name, now + found->left);
            }
            // Asked again whether or not Redis knew the session, so a console without a valid one
            // is refused here.
            if (!admitted(SocketRole::Console, *waiting.socket)) {
                refuse(waiting.socket, QWebSocketProtocol::CloseCodePolicyViolated);
                return;
            }
            admit(SocketRole::Console, waiting.socket, *waiting.early);
        },
        [waiting] {
            // When the look-up fails, the console is refused just as if its session were unknown.
            if (waiting.stillThere()) {
                refuse(waiting.socket, QWebSocketProtocol::CloseCodePolicyViolated);
            }
        });
}

// Takes one of the places that helpers of the same source share across instances; without one the
// helper is refused.
void Service::admitSharedHelper(QWebSocket* socket) {
    const Waiting waiting = hold(socket);
    shared_->helperPlaces().take(
        helperSource(*socket), helpersPerAddress_,
        [this, waiting](std::optional<HelperPlaces::Place> place) {
            // If the helper left meanwhile, the place is not handed on to any record and goes with
            // this callback.
            if (!waiting.stillThere()) return;
            if (!place) {
                refuse(waiting.socket, QWebSocketProtocol::CloseCodePolicyViolated);
                return;
            }
            admit(SocketRole::Helper, waiting.socket, *waiting.early, std::move(place));
        });
}

// Makes a checked socket a peer. `early` is what it said while waiting, and `place` is set only
// for a helper under shared limits.
void Service::admit(SocketRole role, QWebSocket* socket, const std::vector<QString>& early,
                    std::optional<HelperPlaces::Place> place) {
    // Qt calls slots in the order they were connected, so the limits have to come before
    // received() is connected below; otherwise a frame over the ceiling would still be handled.
    holdToRoleLimits(*socket, roleLimits(role), deadlines_);
    // Numbers count upward, so a late callback that holds the number of a departed peer finds
    // nothing rather than a newcomer.
    const PeerId peer = ++lastPeer_;
    const std::optional<Outcome> joined = join(role, peer, socket);
    // join() has already queued the close, and the socket was never entered in the maps.
    if (!joined) return;
    // Entered before apply() runs, which looks up the receivers of its deliveries here.
    peers_[socket] = peer;
    sockets_[peer] = socket;
    if (shared_ && role != SocketRole::CustomerPage) {
        // For a console joinConsole() has already made this record with the technician's name; the
        // fields here are added to it.
        Local& local = locals_[peer];
        local.role = role;
        local.source = attemptSource(socket->peerAddress());
        local.place = std::move(place);
    }
    heartbeat_.watch(socket);
    QObject::connect(socket, &QWebSocket::textMessageReceived, &context_,
                     [this, peer, socket](const QString& text) { received(peer, socket, text); });
    // Comes before the early messages, so that the peer has its greeting before any answer to
    // them.
    apply(*joined);
    for (const QString& text : early) {
        // An earlier message may have ended the visit and closed the socket.
        if (!sockets_.contains(peer)) return;
        received(peer, socket, text);
    }
}

void Service::received(PeerId peer, QWebSocket* socket, const QString& text) {
    // A message that cannot be read is ignored, and the connection stays open.
    const std::optional<QJsonObject> message = readMessage(text);
    if (!message) return;
    // A page's sign of life is answered at once; the visit never sees it.
    if (isHeartbeat(*message)) {
        socket->sendTextMessage(heartbeatText);
    } else if (!relayed(peer, *message)) {
        // Reached only when relayed() did not take the message, so a message handled by another
        // instance does not touch the visits here.
        apply(visits_.received(peer, *message));
    }
}

// Judges the Origin and, for a console, the session. It is asked on arrival, and for a console
// that waited for Redis once more afterwards.
bool Service::admitted(SocketRole role, const QWebSocket& socket) const {
    switch (role) {
        case SocketRole::Helper:
            // Browsers always send an Origin and the helper, a native client, sends none: so
            // no web page can pose as a helper and guess reference numbers.
            return socket.origin().isEmpty();
        case SocketRole::CustomerPage:
            return fromOwnOrigin(socket, secure_, proxies_);
        case SocketRole::Console:
            return fromOwnOrigin(socket, secure_, proxies_) &&
                   signIn_.signedIn(socket.request().rawHeader("Cookie"),
                                    std::chrono::steady_clock::now());
    }
    return false;
}

const RoleLimits& Service::roleLimits(SocketRole role) const {
    switch (role) {
        case SocketRole::Helper:
            return connectionLimits_.helper;
        case SocketRole::CustomerPage:
            return connectionLimits_.customerPage;
        case SocketRole::Console:
            break;
    }
    return connectionLimits_.console;
}

// Nothing means that the socket is already being refused and must not be registered; an empty
// Outcome means that it joined and there is nothing to say yet.
std::optional<Outcome> Service::join(SocketRole role, PeerId peer, QWebSocket* socket) {
    switch (role) {
        case SocketRole::Helper:
            return joinHelper(peer, socket);
        case SocketRole::CustomerPage:
            return joinCustomerPage(peer, socket);
        case SocketRole::Console:
            return joinConsole(peer, socket);
    }
    return std::nullopt;
}

// Used both for the shared places and for the visits' own count, so that the two group helpers
// alike, also behind a trusted proxy.
QString Service::helperSource(const QWebSocket& socket) const {
    return attemptSource(
        proxies_.client(socket.peerAddress(), socket.request().rawHeader("X-Forwarded-For")));
}

std::optional<Outcome> Service::joinHelper(PeerId peer, QWebSocket* socket) {
    if (!visits_.helperJoined(peer, helperSource(*socket))) {
        refuse(socket, QWebSocketProtocol::CloseCodePolicyViolated);
        return std::nullopt;
    }
    return Outcome{};
}

std::optional<Outcome> Service::joinCustomerPage(PeerId peer, QWebSocket* socket) {
    // With several instances the number has to be reserved in the directory first, so the visit
    // opens later in openReserved(). The empty Outcome lets admit() register the page meanwhile,
    // which is how openReserved() knows that it is still there.
    if (shared_) {
        shared_->directory().reserve(
            [this] { return visits_.freshCode(); },
            [this, peer](const std::optional<QString>& code) { openReserved(peer, code); });
        return Outcome{};
    }
    std::optional<Outcome> opened = visits_.customerJoined(peer);
    if (!opened) {
        refuse(socket, QWebSocketProtocol::CloseCodeBadOperation);
        return std::nullopt;
    }
    if (!sweep_.isActive()) sweep_.start();
    return withIceServers(peer, std::move(*opened));
}

// The second half of joinCustomerPage() under shared state. The page is already registered, so the
// result goes straight to apply() instead of back through admit().
void Service::openReserved(PeerId peer, const std::optional<QString>& code) {
    // A page that left meanwhile leaves its number to the directory, which frees it.
    if (!sockets_.contains(peer)) return;
    // No number reserved and a number the visits do not accept end the same way, in a refusal.
    std::optional<Outcome> opened = code ? visits_.customerJoined(peer, *code) : std::nullopt;
    if (!opened) {
        refuseCustomerPage(peer);
        return;
    }
    if (!sweep_.isActive()) sweep_.start();
    apply(withIceServers(peer, std::move(*opened)));
}

// The peer has to be in `sockets_`, which openReserved() checks just before. It is taken out of
// both maps first, so that the disconnect does not report a visit that never opened.
void Service::refuseCustomerPage(PeerId peer) {
    const auto found = sockets_.find(peer);
    QWebSocket* socket = found->second;
    sockets_.erase(found);
    peers_.erase(socket);
    refuse(socket, QWebSocketProtocol::CloseCodeBadOperation);
}

std::optional<Outcome> Service::joinConsole(PeerId peer, QWebSocket* socket) {
    const std::optional<Technician> technician =
        signIn_.technician(socket->request().rawHeader("Cookie"), std::chrono::steady_clock::now());
    // Asked anew, since joining needs the technician's name, login and session, and not just the
    // yes that admitted() gave.
    if (!technician) {
        refuse(socket, QWebSocketProtocol::CloseCodePolicyViolated);
        return std::nullopt;
    }
    // closeConsoles() finds consoles through this map. Several consoles may share one session, so
    // the key is the peer.
    consoleSessions_[peer] = technician->session;
    if (shared_) {
        Local& local = locals_[peer];
        local.techName = technician->name;
        local.techLogin = technician->login;
    }
    if (shared_) {
        // After its own list, which the console has been sent by then.
        shared_->visitList().others([this, peer](const std::vector<QJsonObject>& changes) {
            for (const QJsonObject& change : changes) {
                // Looked up by number for each change, because the console may leave before the
                // list arrives.
                if (const auto to = sockets_.find(peer); to != sockets_.end()) {
                    send(to->second, change);
                }
            }
        });
    }
    return withIceServers(peer, visits_.consoleJoined(peer, technician->name, technician->login));
}

// Sends to this instance's consoles directly and not through apply(), which would publish the
// change to the other instances again.
void Service::listChanged(const QByteArray& from, const QJsonObject& change) {
    for (const auto& [console, session] : consoleSessions_) {
        // A console that asked for a visit there is one of that instance's, which tells it.
        const RemotePeers::Relayed* to = remote_.relayed(console);
        if (to != nullptr && to->owner == from) continue;
        if (const auto socket = sockets_.find(console); socket != sockets_.end()) {
            send(socket->second, change);
        }
    }
}

// Here no console is passed over as in listChanged(): the instance is gone and can tell its own
// consoles nothing.
void Service::unlistVisitsOf(const QByteArray& instance) {
    for (const QJsonObject& removal : shared_->visitList().forget(instance)) {
        for (const auto& [console, session] : consoleSessions_) {
            if (const auto socket = sockets_.find(console); socket != sockets_.end()) {
                send(socket->second, removal);
            }
        }
    }
}

// The consoles are collected first, because apply() ends in closeLocal(), which erases from
// `consoleSessions_` and would invalidate the loop's iterator.
void Service::closeConsoles(const std::vector<QByteArray>& sessions) {
    std::vector<PeerId> ending;
    for (const auto& [console, session] : consoleSessions_) {
        if (std::find(sessions.begin(), sessions.end(), session) != sessions.end()) {
            ending.push_back(console);
        }
    }
    for (const PeerId console : ending) {
        // The visits hear of the leaving first, so that whoever shared a visit with the console
        // can be told; the console's own close is then added to the same Outcome.
        Outcome out = visits_.left(console);
        out.closes.push_back(console);
        apply(out);
    }
}

// The ICE servers go first, so that a page has them before any message that could make it start a
// connection.
Outcome Service::withIceServers(PeerId peer, Outcome outcome) const {
    Outcome joined;
    joined.deliveries.push_back({peer, iceServers(iceServers_)});
    append(joined, std::move(outcome));
    return joined;
}

// Undoes admit() for a connection that ended from outside; closeLocal() is the counterpart for one
// that this service ends. An unknown socket was refused, was still waiting or has been dealt with
// already.
void Service::dropped(QWebSocket* socket) {
    const auto found = peers_.find(socket);
    if (found == peers_.end()) return;
    const PeerId peer = found->second;
    // Taken out of the maps before apply() below, so that nothing is sent to the socket that is
    // gone.
    peers_.erase(found);
    sockets_.erase(peer);
    consoleSessions_.erase(peer);
    if (const RemotePeers::Relayed* to = remote_.relayed(peer)) {
        // The owner of a relayed console's visit is told before the relaying stops, while its
        // address is still known.
        sendToOwner(peer, to->owner, "left", {});
        remote_.stopRelaying(peer);
    }
    locals_.erase(peer);
    apply(visits_.left(peer));
}

void Service::silent(QWebSocket* socket) {
    // abort() may report the disconnect at once, so the peer is dropped first. close() would wait
    // for a closing handshake that a dead link never answers.
    dropped(socket);
    // Nothing more can be said on a dead link; its disconnect then finds nothing to drop.
    socket->abort();
    socket->deleteLater();
}

// Carries out an Outcome in a fixed order: audit records, failures, list changes, shortcuts,
// deliveries, closes. The order is part of the protocol between instances, so steps should not be
// swapped.
void Service::apply(const Outcome& outcome) {
    if (audit_) {
        for (const AuditRecord& record : outcome.records) audit_->write(record);
    }
    // Before the answer, so that the other instances hear of a failure before its sender can
    // try again there.
    if (shared_) {
        for (const QString& source : outcome.failures) shared_->tellFailure(source);
    }
    if (shared_) {
        for (const QJsonObject& change : outcome.listChanges) shared_->visitList().publish(change);
    }
    // Before the deliveries, on the same channels: the helper's instance stops taking input
    // straight from the console before the helper's unbound, and takes it before its bound.
    if (shared_) {
        for (const QString& code : outcome.controlEnded) withdrawShortcut(code);
        for (const ControlBegan& began : outcome.controlBegan) setUpShortcut(began);
    }
    // A receiver is a local socket or a peer of another instance. One that is neither has left
    // meanwhile, and its message is dropped.
    for (const Delivery& delivery : outcome.deliveries) {
        if (const auto to = sockets_.find(delivery.to); to != sockets_.end()) {
            send(to->second, delivery.message);
        } else if (const RemotePeers::Remote* remote = remote_.remote(delivery.to)) {
            // `theirs` is the number the other instance uses for the peer. JSON numbers are
            // doubles, which hold whole numbers exactly up to 2 to the power of 53.
            shared_->bus().send(remote->instance, {{"op", "deliver"},
                                                   {"peer", static_cast<double>(remote->theirs)},
                                                   {"message", delivery.message}});
        }
    }
    // Closes follow the deliveries, so that a peer still gets the message that tells it why.
    for (const PeerId peer : outcome.closes) {
        if (const RemotePeers::Remote* remote = remote_.remote(peer)) {
            shared_->bus().send(remote->instance,
                                {{"op", "close"}, {"peer", static_cast<double>(remote->theirs)}});
            // Removed only after the message is sent, as `remote` points to the entry being
            // removed.
            remote_.removeRemote(peer);
        }
        closeLocal(peer);
    }
    // Without visits there is nothing to sweep; the next customer page starts the timer again.
    if (visits_.empty()) sweep_.stop();
}

void Service::send(QWebSocket* socket, const QJsonObject& message) {
    socket->sendTextMessage(
        QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

// Closes a peer of this instance and does nothing for an unknown number, such as that of a remote
// peer. Unlike dropped() it does not tell `visits_`, whose Outcome, or a left() before it, has
// already accounted for the peer.
void Service::closeLocal(PeerId peer) {
    const auto found = sockets_.find(peer);
    if (found == sockets_.end()) return;
    // The socket leaves the maps before it closes, since closing may report it dropped.
    QWebSocket* socket = found->second;
    sockets_.erase(found);
    peers_.erase(socket);
    consoleSessions_.erase(peer);
    locals_.erase(peer);
    // Its disconnect finds nothing to drop, so the owner hears of it here.
    if (const RemotePeers::Relayed* to = remote_.relayed(peer)) {
        sendToOwner(peer, to->owner, "left", {});
        remote_.stopRelaying(peer);
    }
    socket->close();
}

}  // namespace vornik::service
