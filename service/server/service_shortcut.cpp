// The shortcut for control's input across instances. When a visit's console and helper are both
// on other instances than its owner, relaying each input frame through the owner costs a second
// hop over Redis. So while control lasts, the owner lets the console's instance check the input
// itself, with the same stateless reader the rules use, and publish it straight to the helper's
// instance, which delivers it only to the helper that the owner told it to take it for. The
// owner keeps every decision: it sets the shortcut up when control begins and withdraws it when
// control ends, whatever the cause, and it still hears that input flows for its idle expiry.
#include <chrono>

#include "rules/protocol.h"
#include "server/service.h"

namespace vornik::service {

namespace {

PeerId peerAt(const QJsonObject& envelope, QStringView name) {
    return static_cast<PeerId>(envelope.value(name).toDouble());
}

RemotePeers::Remote remoteIn(const QJsonObject& envelope, QStringView peer) {
    return {envelope.value(u"instance").toString().toLatin1(), peerAt(envelope, peer)};
}

}  // namespace

void Service::setUpShortcut(const ControlBegan& began) {
    const RemotePeers::Remote* console = remote_.remote(began.console);
    const RemotePeers::Remote* helper = remote_.remote(began.helper);
    // With either socket here, input takes one hop already.
    if (console == nullptr || helper == nullptr) return;
    // The helper's instance first: what one instance publishes arrives in order, so it accepts
    // the input before the console's instance can send any.
    shared_->bus().send(helper->instance, {{"op", "accept-input"},
                                           {"peer", static_cast<double>(helper->theirs)},
                                           {"instance", QString::fromLatin1(console->instance)},
                                           {"console", static_cast<double>(console->theirs)}});
    shared_->bus().send(console->instance, {{"op", "route-input"},
                                            {"peer", static_cast<double>(console->theirs)},
                                            {"instance", QString::fromLatin1(helper->instance)},
                                            {"helper", static_cast<double>(helper->theirs)}});
    remote_.addShortcut(began.code, {*console, *helper});
}

void Service::withdrawShortcut(const QString& code) {
    const std::optional<RemotePeers::Shortcut> shortcut = remote_.takeShortcut(code);
    if (!shortcut) return;
    // The helper's instance first, so that it drops whatever the console's instance still sends.
    for (const RemotePeers::Remote& side : {shortcut->helper, shortcut->console}) {
        shared_->bus().send(side.instance,
                            {{"op", "withdraw-input"}, {"peer", static_cast<double>(side.theirs)}});
    }
}

bool Service::tookShortcut(PeerId console, const QJsonObject& message) {
    if (message.value(u"type").toString() != QLatin1String(protocol::type::input)) return false;
    RemotePeers::InputRoute* route = remote_.inputRoute(console);
    if (route == nullptr) return false;
    // No input is delivered without the bus, not even to a helper of this instance.
    if (!shared_->up()) return true;
    const std::optional<QJsonObject> toHelper = Visits::helperInput(message);
    if (!toHelper) return true;
    const QByteArray& self = shared_->instance();
    if (route->helper.instance == self) {
        deliverShortcutInput(self, console, route->helper.theirs, *toHelper);
    } else {
        shared_->bus().send(route->helper.instance,
                            {{"op", "input"},
                             {"peer", static_cast<double>(console)},
                             {"helper", static_cast<double>(route->helper.theirs)},
                             {"message", *toHelper}});
    }
    const auto now = std::chrono::steady_clock::now();
    // The owner is told that input flows past it as often as its sweep of the visits looks.
    if (now - route->told >= sweep_.intervalAsDuration()) {
        route->told = now;
        sendToOwner(console, remote_.relayed(console)->owner, "input-flowing", {});
    }
    return true;
}

void Service::deliverShortcutInput(const QByteArray& from, PeerId console, PeerId helper,
                                   const QJsonObject& message) {
    // Only to the helper that the owner said takes this console's input, while it says so.
    if (remote_.acceptedFrom(from, console) != helper) return;
    if (const auto socket = sockets_.find(helper); socket != sockets_.end()) {
        send(socket->second, message);
    }
}

bool Service::heardShortcut(const QString& op, const QJsonObject& envelope) {
    const QByteArray from = envelope.value(u"from").toString().toLatin1();
    const PeerId peer = peerAt(envelope, u"peer");
    if (op == u"accept-input") {
        remote_.acceptInput(peer, from, remoteIn(envelope, u"console"));
    } else if (op == u"route-input") {
        remote_.routeInput(peer, from, remoteIn(envelope, u"helper"));
    } else if (op == u"withdraw-input") {
        remote_.withdraw(peer, from);
    } else if (op == u"input") {
        deliverShortcutInput(from, peer, peerAt(envelope, u"helper"),
                             envelope.value(u"message").toObject());
    } else if (op == u"input-flowing") {
        if (const std::optional<PeerId> ours = remote_.ours(from, peer)) visits_.inputTaken(*ours);
    } else {
        return false;
    }
    return true;
}

}  // namespace vornik::service
