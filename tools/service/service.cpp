/*
 * Serves the pages over HTTP and joins three kinds of WebSocket into visits: a customer, a helper
 * and a technician's console. A customer's connection opens a visit under a fresh six-digit
 * number, a helper joins by sending that number, a console asks for the visit, and the helper's
 * answer gives control or ends it. Under control, input events pass from console to helper and
 * pointer reports go back. The visit map and the three socket maps refer to each other, so ending
 * a visit has to clear the links together. Activity pushes back a visit's deadline, and a timer
 * ends visits gone quiet.
 */
#include "tools/service/service.h"

#include <algorithm>
#include <optional>
#include <vector>

#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QUrl>

#include "tools/service/incoming.h"
#include "tools/service/listener.h"

namespace vornik::service {

namespace {

using Status = QHttpServerResponder::StatusCode;

// Every message of the protocol is far smaller; bigger frames are refused unread.
constexpr qint64 maxMessageBytes = 16 * 1024;
constexpr int maxWrongCodes = 5;
// A small share of the reference numbers, so that a fresh one is found at once.
constexpr std::size_t maxVisits = 10000;
// Numbers run from 0 to 999999, which is what fits the six digits that freshCode pads to.
constexpr quint32 codeCount = 1000000;

QString defaultCustomerName() {
    return QStringLiteral("Customer");
}
QString defaultTechName() {
    return QStringLiteral("Technician");
}

void send(QWebSocket* socket, const QJsonObject& message) {
    // A visit's socket pointer is null while that role is absent, so callers may pass it on
    // unchecked and the message is simply dropped.
    if (socket == nullptr) return;
    socket->sendTextMessage(
        QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

QJsonObject screenObject(int width, int height) {
    return QJsonObject{{"width", width}, {"height", height}};
}

// Pages may only be driven from pages this service served: the Origin a browser sends must
// name the address and port the connection came to.
bool fromOwnOrigin(const QWebSocket& socket) {
    // Only a bare http origin passes. The "null" that browsers send for an opaque origin has no
    // scheme and fails here.
    const QUrl origin(socket.origin(), QUrl::StrictMode);
    if (!origin.isValid() || origin.scheme() != u"http" || !origin.userInfo().isEmpty() ||
        !origin.path().isEmpty() || origin.hasQuery() || origin.hasFragment()) {
        return false;
    }
    // An origin that names no port counts as port 80. A page served on 8080 has 8080 in its
    // origin, and passes only if the socket also came in on 8080.
    if (origin.port(80) != socket.localPort()) return false;
    const QHostAddress local = socket.localAddress();
    const QString host = origin.host();
    if (host == u"localhost") return local.isLoopback();
    // QHostAddress is null for anything but an address literal, so a host name other than
    // localhost is refused even if it resolves to this machine. The conversion is needed because a
    // dual-stack listener can report an IPv4 connection's local address in its IPv6-mapped form.
    const QHostAddress named(host);
    return !named.isNull() && named.isEqual(local, QHostAddress::ConvertV4MappedToIPv4);
}

QHttpServerResponse page(const QString& name, const QByteArray& mimeType) {
    // The name comes from the fixed routes, never from the request, so a request cannot choose the
    // resource. One that can't be opened gives a 500 rather than an empty page.
    QFile file(QStringLiteral(":/pages/") + name);
    if (!file.open(QIODevice::ReadOnly)) return QHttpServerResponse(Status::InternalServerError);
    QHttpServerResponse response(mimeType, file.readAll());
    // Nothing but this service's own files and sockets, and no framing by other sites.
    response.setHeader("Content-Security-Policy",
                       "default-src 'none'; script-src 'self'; style-src 'self'; "
                       "connect-src 'self'; base-uri 'none'; form-action 'none'; "
                       "frame-ancestors 'none'");
    response.setHeader("X-Content-Type-Options", "nosniff");
    response.setHeader("Referrer-Policy", "no-referrer");
    response.setHeader("Cache-Control", "no-store");
    return response;
}

void notFound(QHttpServerResponder&& responder) {
    responder.write(QByteArray("Not found\n"), "text/plain; charset=utf-8", Status::NotFound);
}

bool isWebSocketUpgrade(const QHttpServerRequest& request) {
    return request.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0;
}

// Closed from the event loop: Qt still reads the socket after announcing it.
void refuse(QWebSocket* socket, QWebSocketProtocol::CloseCode code) {
    // With the socket as context, Qt discards the queued call if the socket is deleted first. A
    // refused socket is in none of the maps, so its later disconnect ends no visit.
    QMetaObject::invokeMethod(
        socket, [socket, code] { socket->close(code); }, Qt::QueuedConnection);
}

}  // namespace

Service::Service(std::chrono::milliseconds expiry) : expiry_(expiry) {
    route();
    // Qt cuts this connection when sockets_ is destroyed, since sockets_ is its context; the
    // handlers set up for each socket use the same context.
    QObject::connect(&http_, &QAbstractHttpServer::newWebSocketConnection, &sockets_,
                     [this] { acceptSockets(); });
    // The sweep runs four times per expiry period, within 50 to 1000 ms: an expiry of 2 s is
    // checked every 500 ms, one of 60 s every second, and one of 100 ms every 50 ms. A visit can
    // therefore outlive its deadline by about one interval.
    sweep_.setInterval(
        std::clamp(expiry_ / 4, std::chrono::milliseconds(50), std::chrono::milliseconds(1000)));
    QObject::connect(&sweep_, &QTimer::timeout, &sockets_, [this] { expire(); });
}

// Returns the port actually taken, which matters when port 0 lets the system choose, or 0 if
// listening failed.
quint16 Service::listen(const QHostAddress& address, quint16 port) {
    return listenWithoutDelay(http_, address, port);
}

void Service::route() {
    const auto get = QHttpServerRequest::Method::Get;
    http_.route("/", get, [] { return page("customer.html", "text/html; charset=utf-8"); });
    http_.route("/tech", get, [] { return page("tech.html", "text/html; charset=utf-8"); });
    http_.route("/customer.js", get,
                [] { return page("customer.js", "text/javascript; charset=utf-8"); });
    http_.route("/tech.js", get, [] { return page("tech.js", "text/javascript; charset=utf-8"); });
    http_.route("/style.css", get, [] { return page("style.css", "text/css; charset=utf-8"); });
    // Qt hands an upgrade over only when a route takes its request; that route must leave
    // the connection unanswered, and answers only requests that are no upgrade.
    for (const char* path : {"/ws/helper", "/ws/customer", "/ws/tech"}) {
        http_.route(path, get,
                    [](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                        if (!isWebSocketUpgrade(request)) notFound(std::move(responder));
                    });
    }
    http_.setMissingHandler([](const QHttpServerRequest&, QHttpServerResponder&& responder) {
        notFound(std::move(responder));
    });
}

void Service::acceptSockets() {
    // Several sockets may be waiting by the time the signal is handled, so the queue is drained.
    // Each socket passes from its unique_ptr to sockets_ as parent.
    while (http_.hasPendingWebSocketConnections()) {
        QWebSocket* socket = http_.nextPendingWebSocketConnection().release();
        socket->setParent(&sockets_);
        // A socket that closed while it waited has no disconnect left to announce, so the handler
        // below would never delete it.
        if (socket->state() != QAbstractSocket::ConnectedState) {
            socket->deleteLater();
            continue;
        }
        socket->setMaxAllowedIncomingFrameSize(maxMessageBytes);
        socket->setMaxAllowedIncomingMessageSize(maxMessageBytes);
        // The socket is still emitting this signal, so it can't be deleted directly. The same
        // handler frees sockets that were refused or closed from this side.
        QObject::connect(socket, &QWebSocket::disconnected, &sockets_, [this, socket] {
            dropped(socket);
            socket->deleteLater();
        });
        const QString path = socket->requestUrl().path();
        // Browsers always send an Origin and the helper, a native client, sends none: so no
        // web page can pose as a helper and guess reference numbers.
        if (path == u"/ws/helper" && socket->origin().isEmpty()) {
            acceptHelper(socket);
        } else if (path == u"/ws/customer" && fromOwnOrigin(*socket)) {
            acceptCustomer(socket);
        } else if (path == u"/ws/tech" && fromOwnOrigin(*socket)) {
            acceptConsole(socket);
        } else {
            refuse(socket, QWebSocketProtocol::CloseCodePolicyViolated);
        }
    }
}

// Handles a socket that went away by itself; one that end closed is already out of the maps and
// matches nothing. Whichever of the three leaves, the whole visit ends. The visit's pointer is set
// to null first, so that end neither writes to the lost socket nor closes it.
void Service::dropped(QWebSocket* socket) {
    if (const auto customer = customers_.find(socket); customer != customers_.end()) {
        // Copied, because erasing the entry destroys the string that end still needs.
        const QString code = customer->second;
        customers_.erase(customer);
        visits_.at(code).customer = nullptr;
        end(code, End::CustomerLeft);
    } else if (const auto helper = helpers_.find(socket); helper != helpers_.end()) {
        const QString code = helper->second.visit;
        helpers_.erase(helper);
        // An empty number marks a helper that has not joined a visit yet, so there is nothing to
        // end.
        if (code.isEmpty()) return;
        visits_.at(code).helper = nullptr;
        end(code, End::HelperLeft);
    } else if (const auto console = consoles_.find(socket); console != consoles_.end()) {
        const QString code = console->second;
        consoles_.erase(console);
        if (code.isEmpty()) return;
        visits_.at(code).console = nullptr;
        end(code, End::TechLeft);
    }
}

void Service::acceptCustomer(QWebSocket* socket) {
    // Checked before anything is recorded, so a refused customer leaves no visit behind.
    if (visits_.size() >= maxVisits) {
        refuse(socket, QWebSocketProtocol::CloseCodeBadOperation);
        return;
    }
    const QString code = freshCode();
    Visit& visit = visits_[code];
    visit.customer = socket;
    visit.customerName = defaultCustomerName();
    touch(visit);
    customers_[socket] = code;
    QObject::connect(socket, &QWebSocket::textMessageReceived, &sockets_,
                     [this, socket](const QString& text) { customerMessage(socket, text); });
    // The number goes out before the first state message, so the page can show it while the visit
    // is still waiting.
    send(socket, QJsonObject{{"type", "visit"}, {"code", code}});
    tellCustomer(visit);
    publishVisits();
    // The timer runs only while visits exist: the first one starts it and end stops it after the
    // last.
    if (!sweep_.isActive()) sweep_.start();
}

void Service::acceptHelper(QWebSocket* socket) {
    helpers_[socket] = Helper{};
    QObject::connect(socket, &QWebSocket::textMessageReceived, &sockets_,
                     [this, socket](const QString& text) { helperMessage(socket, text); });
}

void Service::acceptConsole(QWebSocket* socket) {
    consoles_[socket] = QString();
    QObject::connect(socket, &QWebSocket::textMessageReceived, &sockets_,
                     [this, socket](const QString& text) { consoleMessage(socket, text); });
    // A new console gets the current list at once, since publishVisits sends only when something
    // changes.
    send(socket, visitList());
}

void Service::customerMessage(QWebSocket* socket, const QString& text) {
    const auto entry = customers_.find(socket);
    const std::optional<QJsonObject> message = readMessage(text);
    // The entry can be gone although the socket still delivers text, because end forgets the
    // customer before closing it. Unreadable messages are ignored and do not extend the visit.
    if (entry == customers_.end() || !message) return;
    Visit& visit = visits_.at(entry->second);
    const QString type = message->value(u"type").toString();
    if (type == u"name") {
        const std::optional<QString> name = readName(message->value(u"name"));
        if (!name) return;
        // An empty name is valid and brings back the default, whereas one that readName rejects
        // leaves the old name in place.
        visit.customerName = name->isEmpty() ? defaultCustomerName() : *name;
        touch(visit);
        publishVisits();
    } else if (type == u"screen") {
        const std::optional<ScreenSize> size = readScreenSize(*message);
        if (!size) return;
        visit.width = size->width;
        visit.height = size->height;
        touch(visit);
    }
}

// A helper passes through three stages: a hello with platform and version, then a number that
// opens a visit, then messages about that visit. Messages that don't fit the stage are ignored
// without an answer, so a code sent before the hello is not even counted as wrong.
void Service::helperMessage(QWebSocket* socket, const QString& text) {
    const auto entry = helpers_.find(socket);
    const std::optional<QJsonObject> message = readMessage(text);
    if (entry == helpers_.end() || !message) return;
    Helper& helper = entry->second;
    const QString type = message->value(u"type").toString();
    if (!helper.greeted) {
        if (type == u"hello" && readLabel(message->value(u"platform")) &&
            readLabel(message->value(u"version"))) {
            helper.greeted = true;
            send(socket, QJsonObject{{"type", "need-code"}});
        }
        return;
    }
    if (helper.visit.isEmpty()) {
        if (type == u"code") helperCode(socket, helper, message->value(u"code"));
        return;
    }
    // Ending the visit forgets the helper, so the visit is held by its number.
    const QString code = helper.visit;
    Visit& visit = visits_.at(code);
    // Each message counts only in its own state. A second bind, or a decline that arrives after
    // control was given, therefore does nothing.
    if (type == u"bind" && visit.state == State::Asking) {
        bind(code, visit);
    } else if (type == u"decline" && visit.state == State::Asking) {
        end(code, End::Declined);
    } else if (type == u"stop" && visit.state == State::Control) {
        end(code, End::HelperStopped);
    } else if (type == u"pointer" && visit.state == State::Control) {
        const std::optional<PointerReport> report = readPointerReport(*message);
        if (!report) return;
        touch(visit);
        send(visit.console,
             QJsonObject{
                 {"type", "pointer"}, {"x", report->x}, {"y", report->y}, {"v", report->visible}});
    }
}

// The helper argument refers to the entry in helpers_, so it must not be used once that entry is
// erased below.
void Service::helperCode(QWebSocket* socket, Helper& helper, const QJsonValue& typed) {
    if (!typed.isString()) return;
    const std::optional<QString> code = readCode(typed);
    const auto visit = code ? visits_.find(*code) : visits_.end();
    // A visit takes one helper. A number whose visit already has one gets the same answer as an
    // unknown or malformed number, and counts as a wrong try too.
    if (visit != visits_.end() && visit->second.helper == nullptr) {
        helper.visit = *code;
        visit->second.helper = socket;
        visit->second.state = State::Helper;
        touch(visit->second);
        tellCustomer(visit->second);
        publishVisits();
        return;
    }
    // The count belongs to the connection. Wrong numbers one to four are answered with retry true;
    // the fifth makes the count 5, which is not below the limit, and the helper is told to stop
    // and disconnected.
    if (++helper.wrongCodes < maxWrongCodes) {
        send(socket, QJsonObject{{"type", "error"},
                                 {"message",
                                  "That reference number isn't open. Check the number "
                                  "on the Vornik page and try again."},
                                 {"retry", true}});
        return;
    }
    send(socket,
         QJsonObject{{"type", "error"},
                     {"message",
                      "Too many wrong reference numbers. Reload the Vornik page and start again."},
                     {"retry", false}});
    // Erased before closing, so that the disconnect finds no helper to handle.
    helpers_.erase(socket);
    socket->close();
}

void Service::consoleMessage(QWebSocket* socket, const QString& text) {
    const auto entry = consoles_.find(socket);
    const std::optional<QJsonObject> message = readMessage(text);
    if (entry == consoles_.end() || !message) return;
    const QString type = message->value(u"type").toString();
    // Handled before the ownership check, since a console asks for a visit while it owns none. The
    // messages after it need one.
    if (type == u"request") {
        request(socket, *message);
        return;
    }
    // Copied, because end clears the console's entry while it still uses the number.
    const QString code = entry->second;
    if (code.isEmpty()) return;
    Visit& visit = visits_.at(code);
    if (type == u"input" && visit.state == State::Control) {
        const std::optional<QJsonObject> event = readInputEvent(message->value(u"e"));
        if (!event) return;
        touch(visit);
        // The event as returned by readInputEvent is forwarded, not the console's own text.
        send(visit.helper, QJsonObject{{"type", "input"}, {"e", *event}});
    } else if (type == u"stop") {
        end(code, End::TechStopped);
    }
}

// Moves a visit from Helper to Asking. A console holds one visit at a time, and only a visit in
// the Helper state can be asked for, so when two consoles want the same one the first gets it and
// the second is ignored. Nothing is controlled yet: the helper must answer the offer with bind.
void Service::request(QWebSocket* console, const QJsonObject& message) {
    QString& owned = consoles_.at(console);
    const QJsonValue code = message.value(u"code");
    const std::optional<QString> techName = readName(message.value(u"techName"));
    if (!owned.isEmpty() || !code.isString() || !techName) return;
    const auto found = visits_.find(code.toString());
    if (found == visits_.end() || found->second.state != State::Helper) return;
    Visit& visit = found->second;
    // The console's entry and the visit's pointer are set together; dropped and end follow these
    // links from either side.
    owned = found->first;
    visit.console = console;
    visit.techName = techName->isEmpty() ? defaultTechName() : *techName;
    visit.state = State::Asking;
    touch(visit);
    send(visit.helper, QJsonObject{{"type", "offer"},
                                   {"techName", visit.techName},
                                   {"customer", visit.customerName},
                                   {"code", found->first}});
    send(console, QJsonObject{{"type", "session"},
                              {"code", found->first},
                              {"state", "asking"},
                              {"customer", visit.customerName}});
    tellCustomer(visit);
    publishVisits();
}

// The helper's consent turns Asking into Control. Helper and console both receive the screen size
// last stored from the customer page, so both start from the same dimensions.
void Service::bind(const QString& code, Visit& visit) {
    visit.state = State::Control;
    touch(visit);
    send(visit.helper,
         QJsonObject{{"type", "bound"}, {"screen", screenObject(visit.width, visit.height)}});
    send(visit.console, QJsonObject{{"type", "session"},
                                    {"code", code},
                                    {"state", "control"},
                                    {"customer", visit.customerName},
                                    {"screen", screenObject(visit.width, visit.height)}});
    tellCustomer(visit);
    publishVisits();
}

// The one way a visit finishes, whatever the cause. An unknown number is ignored. The number is
// passed by reference and used to the last message, so callers must pass a copy of their own, not
// the string in helpers_ or consoles_ that is erased or cleared here.
void Service::end(const QString& code, End why) {
    const auto found = visits_.find(code);
    if (found == visits_.end()) return;
    // Copied so that the sockets and names outlive the erase. The visit is gone from the map
    // before any socket closes, and its number is free again.
    const Visit visit = found->second;
    visits_.erase(found);
    // Each socket leaves the maps before it closes, since closing may report it dropped.
    if (visit.helper != nullptr) {
        helpers_.erase(visit.helper);
        if (const std::optional<QString> reason = helperReason(why)) {
            send(visit.helper, QJsonObject{{"type", "unbound"}, {"reason", *reason}});
        }
        visit.helper->close();
    }
    const QString reason = pageReason(why);
    if (visit.customer != nullptr) {
        customers_.erase(visit.customer);
        send(visit.customer,
             QJsonObject{{"type", "state"}, {"state", "ended"}, {"reason", reason}});
        visit.customer->close();
    }
    if (visit.console != nullptr) {
        // The console is only released, not closed: with an empty number it can ask for another
        // visit on the same connection.
        consoles_.at(visit.console).clear();
        send(visit.console,
             QJsonObject{
                 {"type", "session"}, {"code", code}, {"state", "ended"}, {"reason", reason}});
    }
    // Published after the erase, so the list no longer shows this visit.
    publishVisits();
    if (visits_.empty()) sweep_.stop();
}

void Service::expire() {
    // The numbers are collected first because end erases from visits_, which would break the loop
    // over it.
    std::vector<QString> expired;
    for (const auto& [code, visit] : visits_) {
        if (visit.deadline.hasExpired()) expired.push_back(code);
    }
    for (const QString& code : expired) end(code, End::Expired);
}

// Restarts the full expiry period from now, whatever was left of the old one.
void Service::touch(Visit& visit) const {
    visit.deadline = QDeadlineTimer(expiry_);
}

QString Service::freshCode() const {
    // Draws until a number is free. Since acceptCustomer stops at 10000 visits, at most about one
    // draw in a hundred hits a number in use, and the loop ends quickly. Padding keeps the leading
    // zeros, so 42 becomes "000042".
    for (;;) {
        const quint32 number = QRandomGenerator::system()->bounded(codeCount);
        QString code = QString::number(number).rightJustified(6, u'0');
        if (!visits_.contains(code)) return code;
    }
}

// These words go out to customer pages and consoles, so changing one changes the protocol.
QString Service::stateName(State state) {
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
    return QStringLiteral("waiting");
}

std::optional<QString> Service::helperReason(End why) {
    switch (why) {
        case End::TechStopped:
            return QStringLiteral("tech-stopped");
        case End::TechLeft:
            return QStringLiteral("tech-left");
        case End::CustomerLeft:
            return QStringLiteral("customer-offline");
        case End::Expired:
            return QStringLiteral("expired");
        // In these cases the helper itself ended the visit or is already gone, so no reason is
        // sent. One that is still connected is closed all the same.
        case End::HelperStopped:
        case End::Declined:
        case End::HelperLeft:
            return std::nullopt;
    }
    return std::nullopt;
}

// Gives customer and console a reason for every ending, including those the helper brought about.
// A customer who left is "customer-left" here but "customer-offline" for the helper.
QString Service::pageReason(End why) {
    switch (why) {
        case End::TechStopped:
            return QStringLiteral("tech-stopped");
        case End::TechLeft:
            return QStringLiteral("tech-left");
        case End::HelperStopped:
            return QStringLiteral("helper-stopped");
        case End::Declined:
            return QStringLiteral("declined");
        case End::HelperLeft:
            return QStringLiteral("helper-left");
        case End::CustomerLeft:
            return QStringLiteral("customer-left");
        case End::Expired:
            return QStringLiteral("expired");
    }
    return QStringLiteral("ended");
}

void Service::tellCustomer(const Visit& visit) const {
    QJsonObject message{{"type", "state"}, {"state", stateName(visit.state)}};
    // Before a console has asked there is no technician, so the name is left out rather than sent
    // empty.
    if (visit.state == State::Asking || visit.state == State::Control) {
        message.insert("techName", visit.techName);
    }
    send(visit.customer, message);
}

QJsonObject Service::visitList() const {
    QJsonArray list;
    for (const auto& [code, visit] : visits_) {
        list.append(QJsonObject{
            {"code", code}, {"customer", visit.customerName}, {"state", stateName(visit.state)}});
    }
    return QJsonObject{{"type", "visits"}, {"visits", list}};
}

// Sends the whole list to each console, busy or not, so a console needs no earlier message to be
// up to date. Whatever changes a visit's state or customer name must call this afterwards.
void Service::publishVisits() const {
    const QJsonObject list = visitList();
    for (const auto& [console, owned] : consoles_) send(console, list);
}

}  // namespace vornik::service
