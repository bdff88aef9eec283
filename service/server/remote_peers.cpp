/*
 * Keeps the lookup tables for peers whose visits span instances. On the owner's side `remotes_`
 * and `byTheirs_` map the same pairs in opposite directions and change together. On the socket's
 * side `relayed_` holds each local peer, and `accepted_` finds a helper by the console whose input
 * it takes. `forgetInput` keeps those two in step, so whatever replaces or removes a relayed peer
 * or its acceptance goes through it first.
 */
#include "server/remote_peers.h"

namespace vornik::service {

void RemotePeers::add(PeerId ours, Remote remote) {
    // The index comes first, because the next line moves `remote` away.
    byTheirs_[{remote.instance, remote.theirs}] = ours;
    remotes_[ours] = std::move(remote);
}

const RemotePeers::Remote* RemotePeers::remote(PeerId ours) const {
    const auto found = remotes_.find(ours);
    return found != remotes_.end() ? &found->second : nullptr;
}

std::optional<PeerId> RemotePeers::ours(const QByteArray& instance, PeerId theirs) const {
    const auto found = byTheirs_.find({instance, theirs});
    if (found == byTheirs_.end()) return std::nullopt;
    return found->second;
}

void RemotePeers::removeRemote(PeerId ours) {
    const auto found = remotes_.find(ours);
    if (found == remotes_.end()) return;
    byTheirs_.erase({found->second.instance, found->second.theirs});
    remotes_.erase(found);
}

std::vector<PeerId> RemotePeers::remotesOf(const QByteArray& instance) const {
    std::vector<PeerId> peers;
    for (const auto& [ours, remote] : remotes_) {
        if (remote.instance == instance) peers.push_back(ours);
    }
    return peers;
}

void RemotePeers::addShortcut(const QString& code, Shortcut shortcut) {
    shortcuts_[code] = std::move(shortcut);
}

// Hands the shortcut over and removes it, so a second call for the same code returns nothing.
std::optional<RemotePeers::Shortcut> RemotePeers::takeShortcut(const QString& code) {
    const auto found = shortcuts_.find(code);
    if (found == shortcuts_.end()) return std::nullopt;
    Shortcut shortcut = std::move(found->second);
    shortcuts_.erase(found);
    return shortcut;
}

void RemotePeers::relay(PeerId local, Relayed to) {
    // Clears the entry of an earlier relay, whose acceptance would otherwise stay in `accepted_`.
    stopRelaying(local);
    relayed_[local] = std::move(to);
}

void RemotePeers::stopRelaying(PeerId local) {
    const auto found = relayed_.find(local);
    if (found == relayed_.end()) return;
    forgetInput(found->second);
    relayed_.erase(found);
}

void RemotePeers::routeInput(PeerId console, const QByteArray& owner, Remote helper) {
    const auto found = relayed_.find(console);
    if (found == relayed_.end() || found->second.owner != owner) return;
    // `told` starts at the clock's epoch, not at the current time.
    found->second.input = InputRoute{std::move(helper), {}};
}

void RemotePeers::acceptInput(PeerId helper, const QByteArray& owner, Remote console) {
    const auto found = relayed_.find(helper);
    if (found == relayed_.end() || found->second.owner != owner) return;
    // Drops what this helper accepted before; a repeat for the same console then finds no earlier
    // holder below.
    forgetInput(found->second);
    // A console's input goes to one helper at a time.
    const auto before = accepted_.find({console.instance, console.theirs});
    // at() finds its peer because an entry leaves `accepted_` before its helper leaves `relayed_`.
    // If helper 3 took the input of console 7 and helper 5 is now named, 3 loses its acceptance
    // and the index points to 5.
    if (before != accepted_.end()) forgetInput(relayed_.at(before->second));
    accepted_[{console.instance, console.theirs}] = helper;
    found->second.acceptsFrom = std::move(console);
}

void RemotePeers::withdraw(PeerId local, const QByteArray& owner) {
    const auto found = relayed_.find(local);
    if (found == relayed_.end() || found->second.owner != owner) return;
    forgetInput(found->second);
}

void RemotePeers::forgetInput(Relayed& relayed) {
    relayed.input.reset();
    if (relayed.acceptsFrom) {
        accepted_.erase({relayed.acceptsFrom->instance, relayed.acceptsFrom->theirs});
        relayed.acceptsFrom.reset();
    }
}

RemotePeers::InputRoute* RemotePeers::inputRoute(PeerId console) {
    const auto found = relayed_.find(console);
    if (found == relayed_.end() || !found->second.input) return nullptr;
    // Points into the map, so the caller can update the route in place; it is valid until the
    // route is replaced or dropped.
    return &*found->second.input;
}

std::optional<PeerId> RemotePeers::acceptedFrom(const QByteArray& instance, PeerId console) const {
    const auto found = accepted_.find({instance, console});
    if (found == accepted_.end()) return std::nullopt;
    return found->second;
}

const RemotePeers::Relayed* RemotePeers::relayed(PeerId local) const {
    const auto found = relayed_.find(local);
    return found != relayed_.end() ? &found->second : nullptr;
}

std::vector<PeerId> RemotePeers::relayedTo(const QByteArray& owner) const {
    std::vector<PeerId> peers;
    for (const auto& [local, relayed] : relayed_) {
        if (relayed.owner == owner) peers.push_back(local);
    }
    return peers;
}

// Gathers from both sides; an instance that appears in both, or with several peers, is listed
// once.
std::set<QByteArray> RemotePeers::instances() const {
    std::set<QByteArray> instances;
    for (const auto& [ours, remote] : remotes_) instances.insert(remote.instance);
    for (const auto& [local, relayed] : relayed_) instances.insert(relayed.owner);
    return instances;
}

}  // namespace vornik::service
