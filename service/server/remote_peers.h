#pragma once

#include <chrono>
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
// of the visit it asked for.
//
// Under control, the owner may let a relayed console's input go straight to the instance of
// its helper: the console's instance then holds a route for it, and the helper's instance an
// acceptance of input from that console for that helper. Both belong to the relayed peer and go
// with it. Decides nothing: the owner sets them up and withdraws them.
class RemotePeers {
  public:
    struct Remote {
        QByteArray instance;
        PeerId theirs = 0;
    };
    // Where a relayed console's input goes while its owner lets it: the helper's instance
    // (possibly this one) and that instance's id for the helper.
    struct InputRoute {
        Remote helper;
        // When the owner was last told that input flows, for its idle expiry.
        std::chrono::steady_clock::time_point told;
    };
    struct Relayed {
        QByteArray owner;
        // The visit it asked for, for what it is told when the owner is gone.
        QString code;
        std::optional<InputRoute> input;
        // A relayed helper's: the console, as its instance knows it, whose input it takes.
        std::optional<Remote> acceptsFrom;
    };
    // What the owner set up for control's input across instances, to withdraw it.
    struct Shortcut {
        Remote console;
        Remote helper;
    };

    // Owner's side.
    void add(PeerId ours, Remote remote);
    const Remote* remote(PeerId ours) const;
    std::optional<PeerId> ours(const QByteArray& instance, PeerId theirs) const;
    void removeRemote(PeerId ours);
    std::vector<PeerId> remotesOf(const QByteArray& instance) const;

    // Owner's side: control's input going straight from console to helper, by visit.
    void addShortcut(const QString& code, Shortcut shortcut);
    std::optional<Shortcut> takeShortcut(const QString& code);

    // Socket's side.
    void relay(PeerId local, Relayed to);
    const Relayed* relayed(PeerId local) const;
    void stopRelaying(PeerId local);
    std::vector<PeerId> relayedTo(const QByteArray& owner) const;
    // Only for a peer relayed to `owner`, whose word alone sets them up or withdraws them.
    void routeInput(PeerId console, const QByteArray& owner, Remote helper);
    void acceptInput(PeerId helper, const QByteArray& owner, Remote console);
    void withdraw(PeerId local, const QByteArray& owner);
    InputRoute* inputRoute(PeerId console);
    // The helper here that takes input from that console; nothing when none was told to.
    std::optional<PeerId> acceptedFrom(const QByteArray& instance, PeerId console) const;

    // Every instance either side has peers with.
    std::set<QByteArray> instances() const;

  private:
    // Drops the relayed peer's route or acceptance and its index.
    void forgetInput(Relayed& relayed);

    std::map<PeerId, Remote> remotes_;
    std::map<std::pair<QByteArray, PeerId>, PeerId> byTheirs_;
    std::map<PeerId, Relayed> relayed_;
    std::map<std::pair<QByteArray, PeerId>, PeerId> accepted_;
    std::map<QString, Shortcut> shortcuts_;
};

}  // namespace vornik::service
