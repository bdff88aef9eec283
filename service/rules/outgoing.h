#pragma once

#include <vector>

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include "rules/incoming.h"

namespace vornik::service {

// Builders of the messages the service sends to the pages and the helper.

// To both pages: the STUN and TURN servers for the screen picture's peer connection.
QJsonObject iceServers(const QStringList& urls);

// To the customer page.
QJsonObject visitNumber(const QString& code);
// "waiting", "helper", "asking" or "control"; the technician's name with the last two.
QJsonObject customerState(const QString& state, const QString& techName = QString());
QJsonObject customerEnded(const QString& reason);
// Another helper presented this visit's number while one is attached, and was refused.
QJsonObject secondHelperRefused();

// To the helper.
QJsonObject needCode();
// A refused reference number: with `retry` the helper may try another one.
QJsonObject codeRefused(bool retry);
// Too many wrong numbers came from the helper's network of late.
QJsonObject codeAttemptsLimited();
QJsonObject offer(const QString& techName, const QString& customerName, const QString& code);
QJsonObject bound(ScreenSize screen);
// To the console and the customer page: which display the helper controls.
QJsonObject display(const DisplayReport& report);
QJsonObject unbound(const QString& reason);
QJsonObject input(const QJsonObject& event);

// To a console.
struct ListedVisit {
    QString code;
    QString customerName;
    QString state;
    // Listed once the customer page told it.
    QString customerLanguage;
};
// Every open visit, for a console that joins.
// With the name of the console's technician, which the console shows as signed in.
QJsonObject visitList(const std::vector<ListedVisit>& visits, const QString& techName);
// A visit opened or changed, and a visit gone: each change for the consoles already listing.
QJsonObject visitChanged(const ListedVisit& visit);
QJsonObject visitRemoved(const QString& code);
QJsonObject sessionAsking(const QString& code, const QString& customerName);
QJsonObject sessionControl(const QString& code, const QString& customerName, ScreenSize screen,
                           const QString& platform);
QJsonObject sessionEnded(const QString& code, const QString& reason);
QJsonObject pointer(const PointerReport& report);
// Whether the customer's screen is shared now.
QJsonObject sharing(bool on);

}  // namespace vornik::service
