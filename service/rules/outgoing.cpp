/*
 * Builds the JSON messages the service sends to the pages and the helper. Each function returns a
 * complete object with its "type" from the shared protocol names; it keeps no state and sends
 * nothing. Some messages share a type and are told apart by another member, such as "state".
 * Values are put in unchecked, so limits on text and numbers must have been applied before, as the
 * readers of incoming messages do.
 */
#include "rules/outgoing.h"

#include <QJsonArray>

#include "rules/protocol.h"

namespace vornik::service {

namespace {

QJsonObject screenObject(ScreenSize screen) {
    QJsonObject object{{"width", screen.width}, {"height", screen.height}};
    // Tests whether a marker is set, not whether it is zero, because 0 is a valid marker.
    if (screen.marker) object.insert(u"marker", *screen.marker);
    return object;
}

// Used for the full list and for single changes, so a visit has the same members in both. The
// language is left out when it is empty.
QJsonObject listedObject(const ListedVisit& visit) {
    QJsonObject listed{
        {"code", visit.code}, {"customer", visit.customerName}, {"state", visit.state}};
    if (!visit.customerLanguage.isEmpty()) listed.insert("language", visit.customerLanguage);
    return listed;
}

}  // namespace

QJsonObject iceServers(const QStringList& urls) {
    return QJsonObject{{"type", protocol::type::ice}, {"urls", QJsonArray::fromStringList(urls)}};
}

QJsonObject visitNumber(const QString& code) {
    return QJsonObject{{"type", protocol::type::visit}, {"code", code}};
}

// An empty technician name is left out, so a receiver must cope without "techName".
QJsonObject customerState(const QString& state, const QString& techName) {
    QJsonObject message{{"type", protocol::type::state}, {"state", state}};
    if (!techName.isEmpty()) message.insert("techName", techName);
    return message;
}

// Has the same type as customerState(), with the state fixed to "ended" and a reason added.
QJsonObject customerEnded(const QString& reason) {
    return QJsonObject{{"type", protocol::type::state}, {"state", "ended"}, {"reason", reason}};
}

QJsonObject secondHelperRefused() {
    return QJsonObject{{"type", protocol::type::helperRefused}};
}

QJsonObject needCode() {
    return QJsonObject{{"type", protocol::type::needCode}};
}

// The flag picks the sentence and is also sent along, so the text shown and what the page or
// helper does next cannot disagree.
QJsonObject codeRefused(bool retry) {
    const char* sentence =
        retry ? "That reference number isn't open. Check the number on the Vornik page and try "
                "again."
              : "Too many wrong reference numbers. Reload the Vornik page and start again.";
    return QJsonObject{{"type", protocol::type::error}, {"message", sentence}, {"retry", retry}};
}

// Keeps "retry" true: the sentence asks for a wait, not for a new start as codeRefused(false)
// does.
QJsonObject codeAttemptsLimited() {
    return QJsonObject{{"type", protocol::type::error},
                       {"message",
                        "Too many wrong reference numbers from this network. Wait a minute, then "
                        "try again."},
                       {"retry", true}};
}

QJsonObject offer(const QString& techName, const QString& customerName, const QString& code) {
    return QJsonObject{{"type", protocol::type::offer},
                       {"techName", techName},
                       {"customer", customerName},
                       {"code", code}};
}

// The size is sent in each state, even when it is 0 by 0.
QJsonObject display(const DisplayReport& report) {
    return QJsonObject{{"type", protocol::type::display},
                       {"state", report.state},
                       {"width", report.width},
                       {"height", report.height}};
}

QJsonObject bound(ScreenSize screen) {
    return QJsonObject{{"type", protocol::type::bound}, {"screen", screenObject(screen)}};
}

QJsonObject unbound(const QString& reason) {
    return QJsonObject{{"type", protocol::type::unbound}, {"reason", reason}};
}

// Nests the event under "e" without checking it; readInputEvent() is what reduces an event to its
// known members.
QJsonObject input(const QJsonObject& event) {
    return QJsonObject{{"type", protocol::type::input}, {"e", event}};
}

// Keeps the order of `visits`. No visits give an empty array, and "techName" is sent even when
// empty, unlike in customerState().
QJsonObject visitList(const std::vector<ListedVisit>& visits, const QString& techName) {
    QJsonArray list;
    for (const ListedVisit& visit : visits) list.append(listedObject(visit));
    return QJsonObject{{"type", protocol::type::visits}, {"visits", list}, {"techName", techName}};
}

// Carries the whole visit, not just what changed, so a receiver can replace its entry.
QJsonObject visitChanged(const ListedVisit& visit) {
    return QJsonObject{{"type", protocol::type::visitChanged}, {"visit", listedObject(visit)}};
}

QJsonObject visitRemoved(const QString& code) {
    return QJsonObject{{"type", protocol::type::visitRemoved}, {"code", code}};
}

QJsonObject sessionAsking(const QString& code, const QString& customerName) {
    return QJsonObject{{"type", protocol::type::session},
                       {"code", code},
                       {"state", "asking"},
                       {"customer", customerName}};
}

// Of the three session messages only this one has the screen and platform; sessionEnded() drops
// the customer and gives a reason instead.
QJsonObject sessionControl(const QString& code, const QString& customerName, ScreenSize screen,
                           const QString& platform) {
    return QJsonObject{{"type", protocol::type::session},
                       {"code", code},
                       {"state", "control"},
                       {"customer", customerName},
                       {"screen", screenObject(screen)},
                       {"platform", platform}};
}

QJsonObject sessionEnded(const QString& code, const QString& reason) {
    return QJsonObject{
        {"type", protocol::type::session}, {"code", code}, {"state", "ended"}, {"reason", reason}};
}

// Uses the same short member names that readPointerReport() reads, "v" being the visibility.
QJsonObject pointer(const PointerReport& report) {
    return QJsonObject{
        {"type", protocol::type::pointer}, {"x", report.x}, {"y", report.y}, {"v", report.visible}};
}

QJsonObject sharing(bool on) {
    return QJsonObject{{"type", protocol::type::sharing}, {"on", on}};
}

}  // namespace vornik::service
