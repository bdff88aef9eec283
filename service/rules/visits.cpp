/*
 * Decides what happens in a remote-control visit from the moment a customer page joins until the
 * visit ends. Messages, departures and expiry come in, the visit moves through Waiting, Helper,
 * Asking and Control in table_, and the answer is an Outcome that lists what the caller is to
 * deliver, close and record; nothing is sent from here. A visit's deadline moves on with each
 * touch(), and every ending goes through end(). Once end() has run, references to that visit are
 * dead, so callers return right after it.
 */
#include "rules/visits.h"

#include <utility>

#include "rules/outgoing.h"
#include "rules/protocol.h"

namespace vornik::service {

namespace {

// The fifth refused number closes the helper's connection; the four before it leave room for
// another try.
constexpr int maxWrongCodes = 5;
// A small share of the reference numbers, so that a fresh one is found at once.
constexpr std::size_t maxVisits = 10000;
// freshCode() pads a draw to six digits. With maxVisits open, one number in a hundred is taken, so
// a second draw is seldom needed.
constexpr std::uint32_t codeCount = 1000000;

QString defaultCustomerName() {
    return QStringLiteral("Customer");
}

// An empty place in the visit means no delivery, so callers pass visit.helper() or visit.console()
// without looking first.
void deliver(Outcome& out, std::optional<PeerId> to, QJsonObject message) {
    if (to) out.deliveries.push_back({*to, std::move(message)});
}

}  // namespace

Visits::Visits(std::chrono::milliseconds expiry, const AttemptLimits& limits, Clock clock,
               RandomNumber random)
    : expiry_(expiry),
      clock_(std::move(clock)),
      random_(std::move(random)),
      limits_(limits),
      attempts_(limits) {}

std::optional<Outcome> Visits::customerJoined(PeerId customer) {
    return customerJoined(customer, freshCode());
}

// Nothing is changed when the table is full or the number is in use. The second check must come
// before table_.open(), which would otherwise put the new page into the visit already open under
// that number.
std::optional<Outcome> Visits::customerJoined(PeerId customer, const QString& code) {
    if (table_.visits().size() >= maxVisits || isOpen(code)) return std::nullopt;
    Outcome out;
    Visit& visit = table_.open(code, customer);
    visit.customerName = defaultCustomerName();
    touch(visit);
    deliver(out, customer, visitNumber(code));
    record(out, audit::visitOpened, code, visit);
    tellCustomer(out, visit);
    publishChange(out, code, visit);
    return out;
}

bool Visits::helperJoined(PeerId helper, const QString& source) {
    // Counted before adding: with a limit of 3, the helper that finds 2 connected gets in and the
    // one that finds 3 does not. A refused helper is not in the table, so received() and left()
    // ignore it.
    if (table_.helpersFrom(source) >= limits_.helpersPerAddress) return false;
    table_.addHelper(helper, source);
    return true;
}

Outcome Visits::consoleJoined(PeerId console, const QString& techName, const QString& techLogin) {
    table_.addConsole(console);
    table_.peer(console)->techName = techName;
    table_.peer(console)->techLogin = techLogin;
    Outcome out;
    // The whole list goes out once, at joining; from then on publish() keeps this console up to
    // date with single changes.
    deliver(out, console, visitList(techName));
    return out;
}

Outcome Visits::received(PeerId from, const QJsonObject& message) {
    Outcome out;
    Peer* peer = table_.peer(from);
    // A message may still arrive from a peer the table has already forgotten, for instance when
    // its visit has just ended.
    if (peer == nullptr) return out;
    switch (peer->role()) {
        case PeerRole::Customer: {
            // A copy: ending the visit forgets the page, and its entry with it.
            const QString code = peer->visit();
            customerMessage(out, code, message);
            break;
        }
        case PeerRole::Helper:
            helperMessage(out, from, *peer, message);
            break;
        case PeerRole::Console:
            consoleMessage(out, from, message);
            break;
    }
    return out;
}

Outcome Visits::left(PeerId peer) {
    Outcome out;
    const Peer* leaving = table_.peer(peer);
    // Peers that end() or helperCode() removed are unknown by now, so their disconnecting has no
    // further effect.
    if (leaving == nullptr) return out;
    // The role is copied because remove() erases the entry. Removing comes before ending, so end()
    // finds the place empty and neither writes to nor closes the peer that has gone.
    const PeerRole role = leaving->role();
    const QString code = table_.remove(peer);
    if (code.isEmpty()) return out;
    switch (role) {
        case PeerRole::Customer:
            end(out, code, End::CustomerLeft);
            break;
        case PeerRole::Helper:
            helperLeft(out, code);
            break;
        case PeerRole::Console:
            end(out, code, End::TechLeft);
            break;
    }
    return out;
}

void Visits::helperLeft(Outcome& out, const QString& code) {
    Visit& visit = table_.at(code);
    // Before any technician asked, the number may simply be typed again.
    if (visit.state == State::Helper) {
        visit.state = State::Waiting;
        touch(visit);
        tellCustomer(out, visit);
        publishChange(out, code, visit);
        return;
    }
    // A technician has asked or is in control by now, so the visit closes rather than going back
    // to Waiting.
    end(out, code, End::HelperLeft);
}

Outcome Visits::expire() {
    Outcome out;
    // The numbers are copied out first, because end() erases visits and would break a loop running
    // over the same map.
    std::vector<QString> expired;
    const auto now = clock_();
    for (const auto& [code, visit] : table_.visits()) {
        if (visit.deadline <= now) expired.push_back(code);
    }
    for (const QString& code : expired) end(out, code, End::Expired);
    attempts_.forget(now);
    return out;
}

// Only a message that is well formed and fits the visit's state moves the deadline; one with
// unreadable content returns before touch(), and one that matches no branch changes nothing.
void Visits::customerMessage(Outcome& out, const QString& code, const QJsonObject& message) {
    Visit& visit = table_.at(code);
    const QString type = message.value(u"type").toString();
    if (type == protocol::type::name) {
        const std::optional<QString> name = readName(message.value(u"name"));
        if (!name) return;
        // An empty name brings the default back, so the consoles do not list a visit without a
        // name.
        visit.customerName = name->isEmpty() ? defaultCustomerName() : *name;
        touch(visit);
        publishChange(out, code, visit);
    } else if (type == protocol::type::language) {
        const std::optional<QString> language = readLanguage(message.value(u"language"));
        if (!language) return;
        visit.customerLanguage = *language;
        touch(visit);
        publishChange(out, code, visit);
    } else if (type == protocol::type::screen) {
        const std::optional<ScreenSize> size = readScreenSize(message);
        if (!size) return;
        touch(visit);
        customerScreen(out, code, visit, *size);
    } else if (type == protocol::type::sharing) {
        const QJsonValue on = message.value(u"on");
        if (!on.isBool()) return;
        // Must come before customerSharing(), which may end the visit and leave this reference
        // dangling.
        touch(visit);
        // Signals pass only in the two states in which a console is in the visit to receive them.
        customerSharing(out, code, visit, on.toBool());
    } else if (type == protocol::type::signal &&
               (visit.state == State::Asking || visit.state == State::Control)) {
        const std::optional<QJsonObject> signal = readSignal(message, SignalSender::Customer);
        if (!signal) return;
        touch(visit);
        deliver(out, visit.console(), *signal);
    } else if (type == protocol::type::stop && visit.state == State::Control) {
        end(out, code, End::CustomerStopped);
    } else if (type == protocol::type::reloading) {
        // Unlike "stop", which counts only under control, this ends the visit in any state.
        end(out, code, End::CustomerReloaded);
    }
}

void Visits::customerScreen(Outcome& out, const QString& code, Visit& visit, ScreenSize size) {
    // Compared before the old size is overwritten. The size is stored in every state, so that
    // bind() has one to send when control begins later; only under control is a change passed on
    // at once.
    const bool changed = size != visit.screen;
    visit.screen = size;
    // The helper binds to the display of the technician's picture: a new size, or a new marker
    // seen in it, binds again.
    if (!changed || visit.state != State::Control) return;
    deliver(out, visit.helper(), bound(visit.screen));
    deliver(out, visit.console(),
            sessionControl(code, visit.customerName, visit.screen, visit.helperPlatform));
}

void Visits::customerSharing(Outcome& out, const QString& code, Visit& visit, bool on) {
    const bool was = visit.sharing;
    visit.sharing = on;
    // A technician who no longer sees the screen must not go on controlling it.
    if (was && !on && visit.state == State::Control) {
        end(out, code, End::CustomerStoppedSharing);
        // The visit no longer exists here, so nothing below may touch it.
        return;
    }
    // Repeats are not passed on: "on" after "on" tells the console nothing new. Under control the
    // same repeat still reaches the step below and binds the helper again.
    if (was != on && (visit.state == State::Asking || visit.state == State::Control)) {
        deliver(out, visit.console(), sharing(on));
    }
    // A share under control is a new picture: of the page's screen before, or of the source
    // it replaces. Either may have been of the same size and still another display, and a
    // marker seen in the old picture says nothing of the new one: the helper chooses again.
    if (on && visit.state == State::Control) {
        // Cleared before bound() is built, so the helper does not get the old picture's marker
        // along with the new request.
        visit.screen.marker.reset();
        deliver(out, visit.helper(), bound(visit.screen));
        deliver(out, visit.console(),
                sessionControl(code, visit.customerName, visit.screen, visit.helperPlatform));
    }
}

// A helper passes three stages, and each accepts only its own messages: the greeting first, then a
// number until one is taken, then the messages of its visit. Anything out of turn is dropped
// without an answer, so a number sent before the greeting is neither tried nor counted.
void Visits::helperMessage(Outcome& out, PeerId peer, Peer& helper, const QJsonObject& message) {
    const QString type = message.value(u"type").toString();
    if (!helper.greeted) {
        // Both labels must be readable; otherwise the helper stays ungreeted and may greet again.
        if (type == protocol::type::hello && readLabel(message.value(u"platform")) &&
            readLabel(message.value(u"version"))) {
            helper.greeted = true;
            helper.platform = message.value(u"platform").toString();
            deliver(out, peer, needCode());
        }
        return;
    }
    if (helper.visit().isEmpty()) {
        if (type == protocol::type::code) helperCode(out, peer, helper, message.value(u"code"));
        return;
    }
    // Ending the visit forgets the helper, so the visit is held by its number.
    const QString code = helper.visit();
    Visit& visit = table_.at(code);
    // Taken only as the answer to an offer. A second "bind" under control is ignored, so it cannot
    // restart the time that control is measured from.
    if (type == protocol::type::bind && visit.state == State::Asking) {
        bind(out, code, visit);
    } else if (type == protocol::type::decline && visit.state == State::Asking) {
        end(out, code, End::Declined);
    } else if (type == protocol::type::stop && visit.state == State::Control) {
        end(out, code, End::HelperStopped);
    } else if (type == protocol::type::pointer && visit.state == State::Control) {
        const std::optional<PointerReport> report = readPointerReport(message);
        if (!report) return;
        touch(visit);
        deliver(out, visit.console(), pointer(*report));
    } else if (type == protocol::type::display && visit.state == State::Control) {
        const std::optional<DisplayReport> report = readDisplayReport(message);
        if (!report) return;
        touch(visit);
        // The customer page looks for the helper's markers in its picture while it finds.
        deliver(out, visit.console(), display(*report));
        deliver(out, visit.customer(), display(*report));
    }
}

// Joins the helper to the visit whose number was typed, or counts a refusal. A value that is not a
// string is dropped uncounted, while a string that readCode() rejects counts like a number nobody
// has.
void Visits::helperCode(Outcome& out, PeerId peer, Peer& helper, const QJsonValue& typed) {
    if (!typed.isString()) return;
    const auto now = clock_();
    // A limited source learns nothing of the number it sent.
    const bool heard = attempts_.mayTry(helper.source(), now);
    // With a limited source the number is not even looked up, so a right one and a wrong one get
    // the same answer.
    const std::optional<QString> code = heard ? readCode(typed) : std::nullopt;
    Visit* visit = code ? table_.find(*code) : nullptr;
    // A visit without a helper is in Waiting, since helperLeft() puts it back there or ends it;
    // the step to Helper therefore never overrides a request or control.
    if (visit != nullptr && !visit->helper()) {
        table_.join(peer, *code);
        visit->state = State::Helper;
        visit->helperPlatform = helper.platform;
        touch(*visit);
        record(out, audit::helperAttached, *code, *visit);
        tellCustomer(out, *visit);
        publishChange(out, *code, *visit);
        return;
    }
    if (heard) {
        // A second helper is told what a wrong number gets, and the customer hears of it.
        if (visit != nullptr) deliver(out, visit->customer(), secondHelperRefused());
        // Only tries that were heard count against the source. A limited try still adds to this
        // connection's own count below, so a helper that goes on sending is closed as well.
        attempts_.failed(helper.source(), now);
        out.failures.push_back(helper.source());
    }
    // Refusals 1 to 4 end here with an answer; the fifth makes 5 < 5 false and goes on to the
    // closing.
    if (++helper.wrongCodes < maxWrongCodes) {
        deliver(out, peer, heard ? codeRefused(true) : codeAttemptsLimited());
        return;
    }
    deliver(out, peer, codeRefused(false));
    // This erases the entry that `helper` refers to, so the reference is not used afterwards; the
    // close goes by the id.
    table_.remove(peer);
    out.closes.push_back(peer);
}

void Visits::consoleMessage(Outcome& out, PeerId peer, const QJsonObject& message) {
    const QString type = message.value(u"type").toString();
    // Handled before the visit is looked up, because a console that asks for a visit is not in one
    // yet.
    if (type == protocol::type::request) {
        request(out, peer, message);
        return;
    }
    // A copy, because close() clears the console's own visit number, and end() still needs it for
    // the messages it builds afterwards.
    const QString code = table_.peer(peer)->visit();
    if (code.isEmpty()) return;
    Visit& visit = table_.at(code);
    if (type == protocol::type::input && visit.state == State::Control) {
        std::optional<QJsonObject> toHelper = helperInput(message);
        if (!toHelper) return;
        touch(visit);
        deliver(out, visit.helper(), std::move(*toHelper));
    } else if (type == protocol::type::signal &&
               (visit.state == State::Asking || visit.state == State::Control)) {
        const std::optional<QJsonObject> signal = readSignal(message, SignalSender::Console);
        if (!signal) return;
        touch(visit);
        deliver(out, visit.customer(), *signal);
    } else if (type == protocol::type::stop) {
        // No state is checked: a console is in a visit only while asking or in control, and may
        // stop in both.
        end(out, code, End::TechStopped);
    }
}

// Only the event under "e" is read and wrapped anew, so other fields of the console's message do
// not reach the helper.
std::optional<QJsonObject> Visits::helperInput(const QJsonObject& message) {
    const std::optional<QJsonObject> event = readInputEvent(message.value(u"e"));
    if (!event) return std::nullopt;
    return input(*event);
}

// Moves the deadline as the input branch of consoleMessage() does, but reads and delivers nothing.
// The id may be unknown, of another role or without a visit by now, and each of these is ignored.
void Visits::inputTaken(PeerId console) {
    const Peer* peer = table_.peer(console);
    if (peer == nullptr || peer->role() != PeerRole::Console || peer->visit().isEmpty()) return;
    Visit& visit = table_.at(peer->visit());
    if (visit.state == State::Control) touch(visit);
}

// Puts the console into a visit whose helper is waiting and sends the helper an offer. A request
// that cannot be met gets no answer: the console is already in a visit, the number is unknown, or
// the visit is in another state.
void Visits::request(Outcome& out, PeerId console, const QJsonObject& message) {
    const Peer& asking = *table_.peer(console);
    const QJsonValue code = message.value(u"code");
    // A name the page sends is not the console's to choose.
    if (!asking.visit().isEmpty() || !code.isString()) return;
    const QString number = code.toString();
    Visit* found = table_.find(number);
    // Helper is the one state with a helper present and the console's place free, which join()
    // requires. A second console asking for the same visit finds Asking and stops here.
    if (found == nullptr || found->state != State::Helper) return;
    Visit& visit = *found;
    table_.join(console, number);
    // The name and login come from the console's own entry, set in consoleJoined(), and not from
    // the message.
    visit.techName = asking.techName;
    visit.techLogin = asking.techLogin;
    visit.state = State::Asking;
    touch(visit);
    record(out, audit::controlRequested, number, visit);
    deliver(out, visit.helper(), offer(visit.techName, visit.customerName, number));
    deliver(out, console, sessionAsking(number, visit.customerName));
    // The console was not in the visit when sharing began, so it is told now; with sharing off
    // there is nothing to tell.
    if (visit.sharing) deliver(out, console, sharing(true));
    tellCustomer(out, visit);
    publishChange(out, number, visit);
}

// The helper has accepted: control begins for both sides, with the screen size the customer page
// told last.
void Visits::bind(Outcome& out, const QString& code, Visit& visit) {
    visit.state = State::Control;
    touch(visit);
    // end() measures the length of control from here, and does so only for a visit in Control, so
    // the state and this time are set together.
    visit.controlSince = clock_();
    record(out, audit::allowed, code, visit);
    record(out, audit::controlStarted, code, visit);
    if (visit.console() && visit.helper()) {
        // Both ids go along, so the caller knows which console and helper the control joins.
        out.controlBegan.push_back({code, *visit.console(), *visit.helper()});
    }
    deliver(out, visit.helper(), bound(visit.screen));
    deliver(out, visit.console(),
            sessionControl(code, visit.customerName, visit.screen, visit.helperPlatform));
    tellCustomer(out, visit);
    publishChange(out, code, visit);
}

// Closes a visit and tells everyone in it. The visit leaves the table first and the rest works on
// the returned copy, so a second end for the same number finds nothing and says nothing. `code`
// must be the caller's own copy, because close() erases the map's key and clears the console's
// number while `code` is still needed below.
void Visits::end(Outcome& out, const QString& code, End why) {
    const std::optional<Visit> closed = table_.close(code);
    if (!closed) return;
    const Visit& visit = *closed;
    const QString reason = pageReason(why);
    if (why == End::Declined) record(out, audit::declined, code, visit);
    // The copy keeps the state from before the end, which tells whether there was control to
    // measure. Control that began at 100 s and ends at 190.5 s is recorded as 90.5 seconds.
    if (visit.state == State::Control) {
        const std::chrono::duration<double> length = clock_() - visit.controlSince;
        record(out, audit::controlEnded, code, visit, reason, length.count());
        out.controlEnded.push_back(code);
    }
    record(out, audit::visitClosed, code, visit, reason);
    if (visit.helper()) {
        // A helper that declined or stopped gets no message, but its connection is closed all the
        // same.
        if (const std::optional<QString> told = helperReason(why)) {
            deliver(out, visit.helper(), unbound(*told));
        }
        out.closes.push_back(*visit.helper());
    }
    if (visit.customer()) {
        deliver(out, visit.customer(), customerEnded(reason));
        out.closes.push_back(*visit.customer());
    }
    // The console is told but not closed: it stays connected without a visit and may request
    // another. As it is still among the listed consoles, it also gets the removal below.
    if (visit.console()) deliver(out, visit.console(), sessionEnded(code, reason));
    publish(out, visitRemoved(code));
}

void Visits::record(Outcome& out, const char* event, const QString& code, const Visit& visit,
                    const QString& reason, std::optional<double> seconds) {
    // The visit's names are taken as they stand at this moment; techLogin is empty until request()
    // has filled it.
    out.records.push_back(
        {QString::fromLatin1(event), code, visit.customerName, visit.techLogin, reason, seconds});
}

void Visits::touch(Visit& visit) const {
    // Counted from now, not added to the old deadline: with an expiry of 60 s, a touch at 100 s
    // gives 160 s, and expire() ends the visit from that very moment on.
    visit.deadline = clock_() + expiry_;
}

QString Visits::freshCode() const {
    for (;;) {
        // A draw of 42 becomes "000042". The number is only found free here, not reserved; it is
        // taken when table_.open() runs.
        QString code = QString::number(random_(codeCount)).rightJustified(6, u'0');
        if (!table_.visits().contains(code)) return code;
    }
}

QString Visits::stateName(State state) {
    switch (state) {
        case State::Waiting:
            return QStringLiteral("waiting");
        case State::Helper:
            return QStringLiteral("helper");
        case State::Asking:
            return QStringLiteral("asking");
        case State::Control:
            return QStringLiteral("control");
    }
    // Reached only by a value outside the enum, as each named state returns above.
    return QStringLiteral("waiting");
}

namespace {

// Each way a visit ends, as the pages and the helper are told it. The helper hears only of
// ends it did not cause itself; it knows a customer who went as "customer-offline".
struct EndReason {
    Visits::End why;
    const char* page;
    const char* helper;  // nullptr: the helper is not told
};

// Rows are found by their `why`, so their order does not matter. A new way to end needs a row
// here: without one the pages are told "ended" and the helper nothing.
constexpr EndReason endReasons[] = {
    {Visits::End::TechStopped, protocol::reason::techStopped, protocol::reason::techStopped},
    {Visits::End::TechLeft, protocol::reason::techLeft, protocol::reason::techLeft},
    {Visits::End::HelperStopped, protocol::reason::helperStopped, nullptr},
    {Visits::End::Declined, protocol::reason::declined, nullptr},
    {Visits::End::HelperLeft, protocol::reason::helperLeft, nullptr},
    {Visits::End::CustomerStopped, protocol::reason::customerStopped,
     protocol::reason::customerStopped},
    {Visits::End::CustomerStoppedSharing, protocol::reason::customerStoppedSharing,
     protocol::reason::customerStoppedSharing},
    {Visits::End::CustomerReloaded, protocol::reason::customerReloaded,
     protocol::reason::customerReloaded},
    {Visits::End::CustomerLeft, protocol::reason::customerLeft, protocol::reason::customerOffline},
    {Visits::End::Expired, protocol::reason::expired, protocol::reason::expired},
};

const EndReason* endReason(Visits::End why) {
    for (const EndReason& reason : endReasons) {
        // The pointer leads into the constant table, so it stays valid for the whole run.
        if (reason.why == why) return &reason;
    }
    return nullptr;
}

}  // namespace

std::optional<QString> Visits::helperReason(End why) {
    const EndReason* reason = endReason(why);
    // No row and a row without a helper's name come to the same: the helper is told nothing. For
    // CustomerLeft this gives "customer-offline", where pageReason() gives "customer-left".
    if (reason == nullptr || reason->helper == nullptr) return std::nullopt;
    return QString::fromLatin1(reason->helper);
}

QString Visits::pageReason(End why) {
    const EndReason* reason = endReason(why);
    return reason != nullptr ? QString::fromLatin1(reason->page)
                             : QString::fromLatin1(protocol::reason::ended);
}

// Reads the state from the visit, so callers set the new state before calling this.
void Visits::tellCustomer(Outcome& out, const Visit& visit) const {
    const bool named = visit.state == State::Asking || visit.state == State::Control;
    deliver(out, visit.customer(),
            customerState(stateName(visit.state), named ? visit.techName : QString()));
}

QJsonObject Visits::visitList(const QString& techName) const {
    std::vector<ListedVisit> list;
    list.reserve(table_.visits().size());
    // The map is sorted by number, so the list comes out in that order.
    for (const auto& [code, visit] : table_.visits()) list.push_back(listed(code, visit));
    // The namespace is named because the member of the same name hides the free function.
    return service::visitList(list, techName);
}

// Used for the full list and for single changes alike, so a console gets the same fields for a
// visit either way.
ListedVisit Visits::listed(const QString& code, const Visit& visit) {
    return {code, visit.customerName, stateName(visit.state), visit.customerLanguage};
}

void Visits::publishChange(Outcome& out, const QString& code, const Visit& visit) const {
    // Nothing is built while no console listens.
    if (!table_.consoles().empty() || shareListChanges_) {
        publish(out, visitChanged(listed(code, visit)));
    }
}

// Each console gets its own delivery, whatever visit it is in. With shareListChanges_ set, the
// change is also handed to the caller once, even when no console is connected.
void Visits::publish(Outcome& out, const QJsonObject& change) const {
    for (const PeerId console : table_.consoles()) deliver(out, console, change);
    if (shareListChanges_) out.listChanges.push_back(change);
}

}  // namespace vornik::service
