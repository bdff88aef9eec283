#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <set>

#include <QString>

#include "rules/incoming.h"

namespace vornik::service {

// One connected page or helper, as the socket layer names it.
using PeerId = std::uint64_t;

enum class VisitState { Waiting, Helper, Asking, Control };

// One open visit: what its customer page and technician told, and who is in it. Its peers are
// placed and removed by VisitTable only, so that they and each peer's own visit agree.
class Visit {
  public:
    std::optional<PeerId> customer() const { return customer_; }
    std::optional<PeerId> helper() const { return helper_; }
    std::optional<PeerId> console() const { return console_; }

    QString customerName;
    // The customer page's language, empty until it tells.
    QString customerLanguage;
    // What the joined helper runs on, as its greeting named it, so the console knows which
    // keys the customer's system takes.
    QString helperPlatform;
    QString techName;
    QString techLogin;
    // When control began, for its length.
    std::chrono::steady_clock::time_point controlSince;
    ScreenSize screen;
    bool sharing = false;
    VisitState state = VisitState::Waiting;
    std::chrono::steady_clock::time_point deadline;

  private:
    friend class VisitTable;

    std::optional<PeerId> customer_;
    std::optional<PeerId> helper_;
    std::optional<PeerId> console_;
};

enum class PeerRole { Customer, Helper, Console };

// One connected peer and the number of its visit. A customer page has its visit from joining
// to leaving; a helper has none before its number is taken, a console none between requests.
class Peer {
  public:
    PeerRole role() const { return role_; }
    // Empty while the peer is in no visit.
    const QString& visit() const { return visit_; }
    // A helper's address, as attemptSource() names it.
    const QString& source() const { return source_; }

    // A helper's way to its visit: its greeting, and the wrong numbers it sent.
    bool greeted = false;
    int wrongCodes = 0;
    QString platform;
    // A console's technician, as the sign-in vouches for them.
    QString techName;
    QString techLogin;

  private:
    friend class VisitTable;
    Peer(PeerRole role, QString source) : role_(role), source_(std::move(source)) {}

    PeerRole role_;
    QString visit_;
    QString source_;
};

// Every open visit by its number and every connected peer, kept in step: a visit's places and
// its peers' visits change together, and a peer leaves every index at once. Decides nothing.
class VisitTable {
  public:
    const std::map<QString, Visit>& visits() const { return visits_; }
    // Nothing when no visit has that number.
    Visit* find(const QString& code);
    // The open visit `code`, which must exist.
    Visit& at(const QString& code);
    // Nothing when no such peer is connected.
    Peer* peer(PeerId id);
    // In the order of their ids.
    const std::set<PeerId>& consoles() const { return consoles_; }
    // Helpers connected from `source`.
    int helpersFrom(const QString& source) const;

    // A customer page joins with a visit of its own, under a number no open visit has.
    Visit& open(const QString& code, PeerId customer);
    void addHelper(PeerId helper, const QString& source);
    void addConsole(PeerId console);
    // A connected helper or console without a visit takes its place in the open visit
    // `code`, where that place must be free.
    void join(PeerId peer, const QString& code);
    // The peer is forgotten and its place in its visit freed; the visit stays open. The
    // number of that visit, empty when the peer had none.
    QString remove(PeerId peer);
    // Ends the visit: its customer page and helper are forgotten with it, and its console stays
    // connected without a visit. The visit as it was; nothing when no visit has that number.
    std::optional<Visit> close(const QString& code);

  private:
    static std::optional<PeerId>& place(Visit& visit, PeerRole role);
    void forget(std::map<PeerId, Peer>::iterator peer);

    std::map<QString, Visit> visits_;
    std::map<PeerId, Peer> peers_;
    std::set<PeerId> consoles_;
    std::map<QString, int> helpersFrom_;
};

}  // namespace vornik::service
