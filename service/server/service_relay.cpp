// The part of the service that joins a visit's peers across instances: a helper or console
// whose socket is here but whose visit another instance owns is relayed to that owner over
// the instances' bus, and the owner's rules see it as a peer of their own.
#include <QJsonDocument>
#include <QJsonValue>

#include "rules/outgoing.h"
#include "rules/protocol.h"
#include "server/service.h"

namespace vornik::service {

namespace {

PeerId peerIn(const QJsonObject& envelope) {
    return static_cast<PeerId>(envelope.value(u"peer").toDouble());
}

}  // namespace

bool Service::relayed(PeerId peer, const QJsonObject& message) {
    const auto local = locals_.find(peer);
    if (local == locals_.end()) return false;
    const QString type = message.value(u"type").toString();
    const bool helper = local->second.role == SocketRole::Helper;
    // The owner hears the greeting only once the helper has a number for it.
    if (helper && type == QLatin1String(protocol::type::hello) && !remote_.relayed(peer)) {
        local->second.hello = message;
        return false;
    }
    const bool asks = helper ? type == QLatin1String(protocol::type::code) && !remote_.relayed(peer)
                             : type == QLatin1String(protocol::type::request);
    const std::optional<QString> code = readCode(message.value(u"code"));
    if (asks && code && !visits_.isOpen(*code)) {
        shared_->directory().owner(
            *code, [this, peer, message, number = *code](const std::optional<QByteArray>& owner) {
                relayByOwner(peer, message, number, owner);
            });
        return true;
    }
    const RemotePeers::Relayed* to = remote_.relayed(peer);
    if (to == nullptr) return false;
    // A console that asks for a visit of this instance leaves the owner it was relayed to.
    if (asks) {
        sendToOwner(peer, to->owner, "left", {});
        remote_.stopRelaying(peer);
        return false;
    }
    if (tookShortcut(peer, message)) return true;
    sendToOwner(peer, to->owner, "message", message);
    return true;
}

void Service::relayByOwner(PeerId peer, const QJsonObject& message, const QString& code,
                           const std::optional<QByteArray>& owner) {
    const auto local = locals_.find(peer);
    if (local == locals_.end()) return;
    // A number no instance has is a wrong number, which this instance's rules answer.
    if (!owner || owner->isEmpty() || *owner == shared_->instance()) {
        apply(visits_.received(peer, message));
        return;
    }
    if (const RemotePeers::Relayed* before = remote_.relayed(peer)) {
        sendToOwner(peer, before->owner, "left", {});
    }
    remote_.relay(peer, {*owner, code, {}, {}});
    QJsonObject joining{
        {"op", "joined"}, {"peer", static_cast<double>(peer)}, {"message", message}};
    if (local->second.role == SocketRole::Helper) {
        joining.insert(QStringLiteral("role"), QStringLiteral("helper"));
        joining.insert(QStringLiteral("source"), local->second.source);
        joining.insert(QStringLiteral("hello"), local->second.hello);
        // Here it was only a helper without a number; it is the owner's from now on.
        apply(visits_.left(peer));
    } else {
        joining.insert(QStringLiteral("role"), QStringLiteral("console"));
        joining.insert(QStringLiteral("techName"), local->second.techName);
        joining.insert(QStringLiteral("techLogin"), local->second.techLogin);
    }
    shared_->bus().send(*owner, joining);
}

void Service::sendToOwner(PeerId peer, const QByteArray& owner, const char* op,
                          const QJsonObject& message) {
    QJsonObject envelope{{"op", op}, {"peer", static_cast<double>(peer)}};
    if (!message.isEmpty()) envelope.insert(QStringLiteral("message"), message);
    shared_->bus().send(owner, envelope);
}

void Service::heard(const QJsonObject& envelope) {
    const QString op = envelope.value(u"op").toString();
    const QByteArray from = envelope.value(u"from").toString().toLatin1();
    const PeerId theirs = peerIn(envelope);
    if (op == u"joined") {
        remoteJoined(envelope);
        return;
    }
    if (heardShortcut(op, envelope)) return;
    if (op == u"deliver" || op == u"close") {
        const auto socket = sockets_.find(theirs);
        if (socket == sockets_.end()) return;
        if (op == u"deliver") {
            send(socket->second, envelope.value(u"message").toObject());
        } else {
            // The owner forgot it already.
            remote_.stopRelaying(theirs);
            closeLocal(theirs);
        }
        return;
    }
    const std::optional<PeerId> ours = remote_.ours(from, theirs);
    if (!ours) return;
    if (op == u"message") {
        apply(visits_.received(*ours, envelope.value(u"message").toObject()));
    } else if (op == u"left") {
        remote_.removeRemote(*ours);
        apply(visits_.left(*ours));
    }
}

void Service::remoteJoined(const QJsonObject& envelope) {
    const QByteArray from = envelope.value(u"from").toString().toLatin1();
    const PeerId theirs = peerIn(envelope);
    const PeerId ours = ++lastPeer_;
    remote_.add(ours, {from, theirs});
    if (envelope.value(u"role").toString() == u"helper") {
        if (!visits_.helperJoined(ours, envelope.value(u"source").toString())) {
            Outcome refused;
            refused.closes.push_back(ours);
            apply(refused);
            return;
        }
        // Its own instance answered the greeting already.
        static_cast<void>(visits_.received(ours, envelope.value(u"hello").toObject()));
    } else {
        // Its list of visits comes from its own instance.
        static_cast<void>(visits_.consoleJoined(ours, envelope.value(u"techName").toString(),
                                                envelope.value(u"techLogin").toString()));
    }
    apply(visits_.received(ours, envelope.value(u"message").toObject()));
}

void Service::instanceGone(const QByteArray& instance) {
    for (const PeerId ours : remote_.remotesOf(instance)) {
        remote_.removeRemote(ours);
        apply(visits_.left(ours));
    }
    for (const PeerId local : remote_.relayedTo(instance)) {
        const QString code = remote_.relayed(local)->code;
        remote_.stopRelaying(local);
        const auto socket = sockets_.find(local);
        if (socket == sockets_.end()) continue;
        // What a helper is told when control ends without its asking, so that it releases.
        const auto known = locals_.find(local);
        if (known != locals_.end() && known->second.role == SocketRole::Helper) {
            send(socket->second, unbound(QString::fromLatin1(protocol::reason::techLeft)));
            closeLocal(local);
        } else {
            send(socket->second,
                 sessionEnded(code, QString::fromLatin1(protocol::reason::customerOffline)));
        }
    }
}

}  // namespace vornik::service
