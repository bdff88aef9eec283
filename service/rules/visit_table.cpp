/*
 * Keeps the open visits, the connected peers and two indexes over those peers, of consoles and of
 * helpers per source, in agreement. A visit names its peers and each peer names its visit, so
 * join(), remove() and close() change both sides, and forget() takes a peer out of every index.
 * References and pointers handed out hold until that visit or peer is erased, as map nodes do not
 * move.
 */
#include "rules/visit_table.h"

#include <utility>

namespace vornik::service {

Visit* VisitTable::find(const QString& code) {
    const auto found = visits_.find(code);
    return found != visits_.end() ? &found->second : nullptr;
}

Visit& VisitTable::at(const QString& code) {
    return visits_.at(code);
}

Peer* VisitTable::peer(PeerId id) {
    const auto found = peers_.find(id);
    return found != peers_.end() ? &found->second : nullptr;
}

int VisitTable::helpersFrom(const QString& source) const {
    const auto found = helpersFrom_.find(source);
    return found != helpersFrom_.end() ? found->second : 0;
}

Visit& VisitTable::open(const QString& code, PeerId customer) {
    // A number already open would give back that visit and have its customer replaced, so the
    // caller checks first.
    Visit& visit = visits_[code];
    visit.customer_ = customer;
    peers_.emplace(customer, Peer(PeerRole::Customer, QString())).first->second.visit_ = code;
    return visit;
}

void VisitTable::addHelper(PeerId helper, const QString& source) {
    peers_.emplace(helper, Peer(PeerRole::Helper, source));
    ++helpersFrom_[source];
}

void VisitTable::addConsole(PeerId console) {
    peers_.emplace(console, Peer(PeerRole::Console, QString()));
    consoles_.insert(console);
}

void VisitTable::join(PeerId peer, const QString& code) {
    Peer& joining = peers_.at(peer);
    place(visits_.at(code), joining.role_) = peer;
    joining.visit_ = code;
}

QString VisitTable::remove(PeerId peer) {
    const auto found = peers_.find(peer);
    if (found == peers_.end()) return {};
    QString code = found->second.visit_;
    if (!code.isEmpty()) place(visits_.at(code), found->second.role_).reset();
    forget(found);
    return code;
}

std::optional<Visit> VisitTable::close(const QString& code) {
    const auto found = visits_.find(code);
    if (found == visits_.end()) return std::nullopt;
    // Moved out before the erase, so the caller can still reach the visit's peers by their ids.
    Visit visit = std::move(found->second);
    visits_.erase(found);
    for (const std::optional<PeerId> gone : {visit.customer_, visit.helper_}) {
        if (gone) forget(peers_.find(*gone));
    }
    if (visit.console_) peers_.at(*visit.console_).visit_.clear();
    return visit;
}

std::optional<PeerId>& VisitTable::place(Visit& visit, PeerRole role) {
    switch (role) {
        case PeerRole::Customer:
            return visit.customer_;
        case PeerRole::Helper:
            return visit.helper_;
        case PeerRole::Console:
            return visit.console_;
    }
    return visit.console_;
}

void VisitTable::forget(std::map<PeerId, Peer>::iterator peer) {
    if (peer->second.role_ == PeerRole::Helper) {
        // A source leaves the map with its last helper, so no zero counts pile up: of two helpers,
        // the first to go leaves 1 and the second erases the entry.
        const auto from = helpersFrom_.find(peer->second.source_);
        if (--from->second == 0) helpersFrom_.erase(from);
    }
    consoles_.erase(peer->first);
    peers_.erase(peer);
}

}  // namespace vornik::service
