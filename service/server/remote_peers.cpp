#include "server/remote_peers.h"

namespace vornik::service {

void RemotePeers::add(PeerId ours, Remote remote) {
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

std::set<QByteArray> RemotePeers::instances() const {
    std::set<QByteArray> instances;
    for (const auto& [ours, remote] : remotes_) instances.insert(remote.instance);
    for (const auto& [local, relayed] : relayed_) instances.insert(relayed.owner);
    return instances;
}

}  // namespace vornik::service
