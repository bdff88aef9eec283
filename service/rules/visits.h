#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include <QJsonObject>
#include <QString>

#include "rules/attempt_limiter.h"
#include "rules/incoming.h"
#include "rules/outgoing.h"

namespace vornik::service {

// One connected page or helper, as the socket layer names it.
using PeerId = std::uint64_t;

struct Delivery {
    PeerId to = 0;
    QJsonObject message;

    bool operator==(const Delivery&) const = default;
};

// What an event asks of the socket layer: these messages sent in this order, then these
// peers closed. A closed peer is already forgotten here, so its leaving is no event.
struct Outcome {
    std::vector<Delivery> deliveries;
    std::vector<PeerId> closes;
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
    // False when too many helpers from the same source are connected; the helper is then
    // refused.
    bool helperJoined(PeerId helper, const QString& source);
    Outcome consoleJoined(PeerId console);
    Outcome received(PeerId from, const QJsonObject& message);
    Outcome left(PeerId peer);
    // Ends the visits that saw no activity for the expiry time.
    Outcome expire();

    bool empty() const { return visits_.empty(); }

  private:
    enum class State { Waiting, Helper, Asking, Control };

    struct Visit {
        std::optional<PeerId> customer;
        std::optional<PeerId> helper;
        std::optional<PeerId> console;
        QString customerName;
        QString techName;
        ScreenSize screen;
        bool sharing = false;
        State state = State::Waiting;
        std::chrono::steady_clock::time_point deadline;
    };

    struct Helper {
        QString source;
        bool greeted = false;
        int wrongCodes = 0;
        QString visit;
    };

    static QString stateName(State state);
    // What the helper is told when the visit ends without its asking, if anything.
    static std::optional<QString> helperReason(End why);
    static QString pageReason(End why);

    void customerMessage(Outcome& out, const QString& code, const QJsonObject& message);
    void helperMessage(Outcome& out, PeerId peer, Helper& helper, const QJsonObject& message);
    void consoleMessage(Outcome& out, PeerId peer, const QJsonObject& message);
    void helperCode(Outcome& out, PeerId peer, Helper& helper, const QJsonValue& typed);
    void request(Outcome& out, PeerId console, const QJsonObject& message);
    void bind(Outcome& out, const QString& code, Visit& visit);
    void customerScreen(Outcome& out, const QString& code, Visit& visit, ScreenSize size);
    void customerSharing(Outcome& out, const QString& code, Visit& visit, bool on);
    void end(Outcome& out, const QString& code, End why);
    void forgetHelper(PeerId peer);

    void touch(Visit& visit) const;
    QString freshCode() const;
    void tellCustomer(Outcome& out, const Visit& visit) const;
    // Consoles get the whole list when they join, then each change.
    QJsonObject visitList() const;
    static ListedVisit listed(const QString& code, const Visit& visit);
    void publishChange(Outcome& out, const QString& code, const Visit& visit) const;
    void publish(Outcome& out, const QJsonObject& change) const;

    std::chrono::milliseconds expiry_;
    Clock clock_;
    RandomNumber random_;
    std::map<QString, Visit> visits_;
    // Each customer page with the number of its visit.
    std::map<PeerId, QString> customers_;
    std::map<PeerId, Helper> helpers_;
    std::map<QString, int> helpersFrom_;
    AttemptLimits limits_;
    AttemptLimiter attempts_;
    // Each console with the visit it asked for, empty while it has none.
    std::map<PeerId, QString> consoles_;
};

}  // namespace vornik::service
