#pragma once

#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>

#include "rules/visit_table.h"

namespace vornik::service {

// The peers of visits that span instances, from both ends. On the visit's owner, the helper or
// console whose socket is on another instance is a peer of its own here, known there by that
// instance's own id for it. On the instance with the socket, the peer is relayed to the owner
// of the visit it asked for. Decides nothing.
class RemotePeers {
  public:
    struct Remote {
        QByteArray instance;
        PeerId theirs = 0;
    };
    struct Relayed {
        QByteArray owner;
        // The visit it asked for, for what it is told when the owner is gone.
        QString code;
    };

    // Owner's side.
    void add(PeerId ours, Remote remote);
    const Remote* remote(PeerId ours) const;
    std::optional<PeerId> ours(const QByteArray& instance, PeerId theirs) const;
    void removeRemote(PeerId ours);
    std::vector<PeerId> remotesOf(const QByteArray& instance) const;

    // Socket's side.
    void relay(PeerId local, Relayed to) { relayed_[local] = std::move(to); }
    const Relayed* relayed(PeerId local) const;
    void stopRelaying(PeerId local) { relayed_.erase(local); }
    std::vector<PeerId> relayedTo(const QByteArray& owner) const;

    // Every instance either side has peers with.
    std::set<QByteArray> instances() const;

  private:
    std::map<PeerId, Remote> remotes_;
    std::map<std::pair<QByteArray, PeerId>, PeerId> byTheirs_;
    std::map<PeerId, Relayed> relayed_;
};

}  // namespace vornik::service
