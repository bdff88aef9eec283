#pragma once

#include <chrono>
#include <map>
#include <optional>

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QHttpServer>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QWebSocket>

namespace vornik::service {

// The service side of a support visit: serves the customer page and the technician console,
// and joins each visit's customer page, helper and console over WebSockets on one port.
class Service {
  public:
    explicit Service(std::chrono::milliseconds expiry);
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // The port listened on, or 0 when the address cannot be had.
    quint16 listen(const QHostAddress& address, quint16 port);

  private:
    enum class State { Waiting, Helper, Asking, Control };
    enum class End {
        TechStopped,
        TechLeft,
        HelperStopped,
        Declined,
        HelperLeft,
        CustomerLeft,
        Expired,
    };

    struct Visit {
        QWebSocket* customer = nullptr;
        QWebSocket* helper = nullptr;
        QWebSocket* console = nullptr;
        QString customerName;
        QString techName;
        int width = 0;
        int height = 0;
        State state = State::Waiting;
        QDeadlineTimer deadline;
    };

    struct Helper {
        bool greeted = false;
        int wrongCodes = 0;
        QString visit;
    };

    static QString stateName(State state);
    // What the helper is told when the visit ends without its asking, if anything.
    static std::optional<QString> helperReason(End why);
    static QString pageReason(End why);

    void route();
    void acceptSockets();
    void dropped(QWebSocket* socket);

    void acceptCustomer(QWebSocket* socket);
    void acceptHelper(QWebSocket* socket);
    void acceptConsole(QWebSocket* socket);
    void customerMessage(QWebSocket* socket, const QString& text);
    void helperMessage(QWebSocket* socket, const QString& text);
    void consoleMessage(QWebSocket* socket, const QString& text);

    void helperCode(QWebSocket* socket, Helper& helper, const QJsonValue& typed);
    void request(QWebSocket* console, const QJsonObject& message);
    void bind(const QString& code, Visit& visit);

    void end(const QString& code, End why);
    void expire();
    void touch(Visit& visit) const;
    QString freshCode() const;
    void tellCustomer(const Visit& visit) const;
    void publishVisits() const;
    QJsonObject visitList() const;

    std::chrono::milliseconds expiry_;
    QHttpServer http_;
    std::map<QString, Visit> visits_;
    std::map<QWebSocket*, QString> customers_;
    std::map<QWebSocket*, Helper> helpers_;
    // Each console with the visit it asked for, empty while it has none.
    std::map<QWebSocket*, QString> consoles_;
    QTimer sweep_;
    // Parent and signal context of every socket; declared last so that it goes first and
    // no socket signal reaches the maps while they are destroyed.
    QObject sockets_;
};

}  // namespace vornik::service
