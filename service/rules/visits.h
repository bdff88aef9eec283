#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QJsonObject>
#include <QString>

#include "rules/attempt_limiter.h"
#include "rules/audit_record.h"
#include "rules/incoming.h"
#include "rules/outgoing.h"
#include "rules/visit_table.h"

namespace vornik::service {

// Control of visit `code` began, its console's input going to its helper.
struct ControlBegan {
    QString code;
    PeerId console = 0;
    PeerId helper = 0;

    bool operator==(const ControlBegan&) const = default;
};

struct Delivery {
    PeerId to = 0;
    QJsonObject message;

    bool operator==(const Delivery&) const = default;
};

// What an event asks of the socket layer: these messages sent in this order, then these
// peers closed, and these steps kept for the audit log if it is kept. A closed peer is already
// forgotten here, so its leaving is no event.
struct Outcome {
    std::vector<Delivery> deliveries;
    std::vector<PeerId> closes;
    std::vector<AuditRecord> records;
    // The sources, as attemptSource() names them, that sent a wrong number: instances that
    // share their limits tell each other, so that guessing through several gains nothing.
    std::vector<QString> failures;
    // Each change of the list of visits, for the consoles of other instances, once
    // shareListChanges() was asked for.
    std::vector<QJsonObject> listChanges;
    // The visits whose control began, and those whose control ended, whatever ended it: what
    // the socket layer sets up for control's input lasts exactly as long.
    std::vector<ControlBegan> controlBegan;
    std::vector<QString> controlEnded;
};

// Every open visit, each joining a customer page, a helper and a console: reads what they send
// and answers with what goes to whom. Knows nothing of sockets.
class Visits {
  public:
    // How a visit ended.
    enum class End {
        TechStopped,
        TechLeft,
        HelperStopped,
        Declined,
        HelperLeft,
        CustomerStopped,
        CustomerStoppedSharing,
        CustomerReloaded,
        CustomerLeft,
        Expired,
    };

    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // A number below `codeCount`, from a secure random source.
    using RandomNumber = std::function<std::uint32_t(std::uint32_t codeCount)>;

    Visits(std::chrono::milliseconds expiry, const AttemptLimits& limits, Clock clock,
           RandomNumber random);

    // Nothing when no further visit can be opened; the page is then refused.
    std::optional<Outcome> customerJoined(PeerId customer);
    // As above, under `code`, a number reserved for this visit elsewhere that no open visit
    // here has.
    std::optional<Outcome> customerJoined(PeerId customer, const QString& code);
    // False when too many helpers from the same source are connected; the helper is then
    // refused.
    bool helperJoined(PeerId helper, const QString& source);
    // `techName`: the console's technician as their account names them, which every offer
    // from it carries.
    // `techLogin`: their account's login for the audit log, empty for the local account.
    Outcome consoleJoined(PeerId console, const QString& techName, const QString& techLogin = {});
    Outcome received(PeerId from, const QJsonObject& message);
    Outcome left(PeerId peer);
    // A wrong number from `source` that another instance heard, which counts here too.
    void failedElsewhere(const QString& source) { attempts_.failed(source, clock_()); }
    // Every change of the list goes into the outcome's listChanges from now on.
    void shareListChanges() { shareListChanges_ = true; }
    // Ends the visits that saw no activity for the expiry time.
    Outcome expire();
    // The console's input reached its helper without these rules, checked by helperInput():
    // it keeps the visit active as that input would have here.
    void inputTaken(PeerId console);
    // What a helper under control is sent for a console's input message; nothing for one that
    // is not valid input. Reads nothing but the message, so any instance can check it.
    static std::optional<QJsonObject> helperInput(const QJsonObject& message);

    bool empty() const { return table_.visits().empty(); }
    // A number that no open visit here has, from the secure random source.
    QString freshCode() const;
    bool isOpen(const QString& code) const { return table_.visits().contains(code); }

  private:
    using State = VisitState;

    static QString stateName(State state);
    // What the helper is told when the visit ends without its asking, if anything.
    static std::optional<QString> helperReason(End why);
    static QString pageReason(End why);

    void customerMessage(Outcome& out, const QString& code, const QJsonObject& message);
    void helperMessage(Outcome& out, PeerId peer, Peer& helper, const QJsonObject& message);
    void consoleMessage(Outcome& out, PeerId peer, const QJsonObject& message);
    void helperCode(Outcome& out, PeerId peer, Peer& helper, const QJsonValue& typed);
    void request(Outcome& out, PeerId console, const QJsonObject& message);
    void bind(Outcome& out, const QString& code, Visit& visit);
    void customerScreen(Outcome& out, const QString& code, Visit& visit, ScreenSize size);
    void customerSharing(Outcome& out, const QString& code, Visit& visit, bool on);
    void helperLeft(Outcome& out, const QString& code);
    void end(Outcome& out, const QString& code, End why);

    void touch(Visit& visit) const;
    static void record(Outcome& out, const char* event, const QString& code, const Visit& visit,
                       const QString& reason = {}, std::optional<double> seconds = {});
    void tellCustomer(Outcome& out, const Visit& visit) const;
    // Consoles get the whole list when they join, then each change.
    QJsonObject visitList(const QString& techName) const;
    static ListedVisit listed(const QString& code, const Visit& visit);
    void publishChange(Outcome& out, const QString& code, const Visit& visit) const;
    void publish(Outcome& out, const QJsonObject& change) const;

    std::chrono::milliseconds expiry_;
    Clock clock_;
    RandomNumber random_;
    VisitTable table_;
    AttemptLimits limits_;
    AttemptLimiter attempts_;
    bool shareListChanges_ = false;
};

}  // namespace vornik::service
