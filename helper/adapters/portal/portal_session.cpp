#include "adapters/portal/portal_session.h"

#include <QDBusArgument>
#include <QDBusError>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>

#include <fcntl.h>

#include <cstddef>
#include <utility>

namespace vornik {
namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString remoteDesktop = QStringLiteral("org.freedesktop.portal.RemoteDesktop");
const QString screenCast = QStringLiteral("org.freedesktop.portal.ScreenCast");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString sessionInterface = QStringLiteral("org.freedesktop.portal.Session");

constexpr std::uint32_t deviceKeyboard = 1;
constexpr std::uint32_t devicePointer = 2;
constexpr std::uint32_t sourceMonitor = 1;
// The pointer's position comes with each frame, not drawn into it.
constexpr std::uint32_t cursorAsMetadata = 4;
// Kept while the helper runs, so a second visit of the same run may skip the dialog.
constexpr std::uint32_t persistWhileRunning = 1;
constexpr std::uint32_t firstPersistingVersion = 2;

constexpr std::int32_t reservedKey = 0;

// Calls waiting for the one in flight; beyond this the desktop has stopped answering, and only
// releases of what is held are still taken.
constexpr std::size_t maxQueuedCalls = 4096;

constexpr uint responseSuccess = 0;
constexpr uint responseCancelled = 1;

// A request's answer waits for the user; the call that makes it returns at once.
constexpr int propertyTimeoutMs = 5000;
// What is still queued when the helper leaves is sent with a wait for each answer.
constexpr int deliverDeadlineMs = 1000;

// The unique name without its colon, dots as underscores: how the portal names its requests
// for this connection.
QString senderToken(const QDBusConnection& bus) {
    QString name = bus.baseService();
    if (name.startsWith(u':')) name.remove(0, 1);
    return name.replace(u'.', u'_');
}

std::pair<int, int> readPair(const QVariant& value) {
    int first = 0;
    int second = 0;
    if (value.canConvert<QDBusArgument>()) {
        const auto argument = value.value<QDBusArgument>();
        argument.beginStructure();
        argument >> first >> second;
        argument.endStructure();
    }
    return {first, second};
}

// Start's "streams": a(ua{sv}), each with a "position" and a "size" of (ii).
PortalStreams readStreams(const QVariant& value) {
    PortalStreams streams;
    if (!value.canConvert<QDBusArgument>()) return streams;
    const auto argument = value.value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        uint node = 0;
        QVariantMap properties;
        argument.beginStructure();
        argument >> node >> properties;
        argument.endStructure();
        const auto [x, y] = readPair(properties.value(QStringLiteral("position")));
        const auto [width, height] = readPair(properties.value(QStringLiteral("size")));
        if (width <= 0 || height <= 0) continue;
        streams.push_back({node, Rect{static_cast<double>(x), static_cast<double>(y),
                                      static_cast<double>(width), static_cast<double>(height)}});
    }
    argument.endArray();
    return streams;
}

// A number the portal publishes as a property of one of its interfaces.
std::optional<std::uint32_t> portalProperty(const QDBusConnection& bus, const QString& interface,
                                            const QString& name) {
    if (!bus.isConnected()) return std::nullopt;
    QDBusMessage get = QDBusMessage::createMethodCall(
        portalService, portalPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get << interface << name;
    const QDBusMessage reply = bus.call(get, QDBus::Block, propertyTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return std::nullopt;
    }
    bool ok = false;
    const uint value = reply.arguments().first().value<QDBusVariant>().variant().toUInt(&ok);
    if (!ok) return std::nullopt;
    return value;
}

}  // namespace

PortalSession::PortalSession(QDBusConnection bus)
    : bus_(std::move(bus)),
      portalWatch_(portalService, bus_, QDBusServiceWatcher::WatchForUnregistration),
      queued_(maxQueuedCalls) {
    connect(&portalWatch_, &QDBusServiceWatcher::serviceUnregistered, this,
            &PortalSession::closedByDesktop);
}

PortalSession::~PortalSession() {
    deliverNow();
    endSession(true);
}

std::optional<std::uint32_t> PortalSession::remoteDesktopVersion(QDBusConnection bus) {
    return portalProperty(bus, remoteDesktop, QStringLiteral("version"));
}

void PortalSession::start(const QString& parentWindow) {
    if (state_ == State::Starting || state_ == State::Granted) return;
    if (closing_) {
        deliverNow();
        endSession(true);
    }
    const auto version = remoteDesktopVersion(bus_);
    refusal_.reset();
    streams_.clear();
    devices_ = 0;
    parentWindow_ = parentWindow;
    setState(State::Starting);
    if (!version) {
        refuse(Refusal::Unavailable);
        return;
    }
    version_ = *version;
    cursorMetadata_ =
        (portalProperty(bus_, screenCast, QStringLiteral("AvailableCursorModes")).value_or(0) &
         cursorAsMetadata) != 0;
    QVariantMap options;
    options.insert(QStringLiteral("session_handle_token"),
                   QStringLiteral("vornik%1").arg(++tokens_));
    request(Step::CreateSession, remoteDesktop, QStringLiteral("CreateSession"), {}, options);
}

void PortalSession::close() {
    // Some desktops (KDE Plasma) keep what is held when a session closes: the input still on
    // its way, the releases of an ending control, goes first, and the session closes after.
    if (state_ == State::Granted && pendingCalls() > 0) {
        closing_ = true;
        streams_.clear();
    } else {
        endSession(true);
    }
    if (state_ == State::Starting || state_ == State::Granted) setState(State::Closed);
}

void PortalSession::deliverNow() {
    if (sessionPath_.isEmpty()) return;
    // The call's own answer, when it comes later, is then no longer the one awaited.
    if (inFlight_) inFlight_->waitForFinished();
    inFlight_ = nullptr;
    while (const std::optional<PortalCall> call = queued_.take()) {
        const QDBusMessage reply = bus_.call(message(*call), QDBus::Block, deliverDeadlineMs);
        if (reply.type() == QDBusMessage::ErrorMessage &&
            reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NoReply")) {
            break;
        }
    }
}

void PortalSession::endSession(bool sendClose) {
    forgetRequest();
    streams_.clear();
    queued_.clear();
    closing_ = false;
    if (sessionPath_.isEmpty()) return;
    bus_.disconnect(portalService, sessionPath_, sessionInterface, QStringLiteral("Closed"), this,
                    SLOT(closedByDesktop()));
    if (sendClose) {
        bus_.send(QDBusMessage::createMethodCall(portalService, sessionPath_, sessionInterface,
                                                 QStringLiteral("Close")));
    }
    sessionPath_.clear();
}

void PortalSession::request(Step step, const QString& interface, const QString& method,
                            QList<QVariant> arguments, QVariantMap options) {
    const QString token = QStringLiteral("vornik%1").arg(++tokens_);
    options.insert(QStringLiteral("handle_token"), token);
    step_ = step;
    requestPath_ = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                       .arg(senderToken(bus_), token);
    // Subscribed before the call, so that no answer can come first.
    bus_.connect(portalService, requestPath_, requestInterface, QStringLiteral("Response"), this,
                 SLOT(responded(uint, QVariantMap, QDBusMessage)));
    QDBusMessage call =
        QDBusMessage::createMethodCall(portalService, portalPath, interface, method);
    arguments.append(options);
    call.setArguments(arguments);
    if (!bus_.callWithCallback(call, this, SLOT(requestSent(QDBusMessage)),
                               SLOT(callFailed(QDBusError, QDBusMessage)))) {
        refuse(Refusal::Unavailable);
    }
}

void PortalSession::requestSent(const QDBusMessage& reply) {
    if (reply.arguments().isEmpty()) return;
    const QString path = reply.arguments().first().value<QDBusObjectPath>().path();
    if (path.isEmpty() || path == requestPath_ || requestPath_.isEmpty()) return;
    // A portal that ignores the handle token answers on a path of its own.
    forgetRequest();
    requestPath_ = path;
    bus_.connect(portalService, requestPath_, requestInterface, QStringLiteral("Response"), this,
                 SLOT(responded(uint, QVariantMap, QDBusMessage)));
}

void PortalSession::callFailed(const QDBusError&, const QDBusMessage&) {
    if (state_ == State::Starting) refuse(Refusal::Unavailable);
}

void PortalSession::responded(uint response, const QVariantMap& results,
                              const QDBusMessage& message) {
    if (requestPath_.isEmpty() || message.path() != requestPath_) return;
    forgetRequest();
    if (response == responseCancelled) {
        refuse(Refusal::Cancelled);
    } else if (response != responseSuccess) {
        refuse(Refusal::Unavailable);
    } else {
        advance(results);
    }
}

void PortalSession::advance(const QVariantMap& results) {
    switch (step_) {
        case Step::CreateSession: {
            sessionPath_ = results.value(QStringLiteral("session_handle")).toString();
            if (sessionPath_.isEmpty()) {
                refuse(Refusal::Unavailable);
                return;
            }
            bus_.connect(portalService, sessionPath_, sessionInterface, QStringLiteral("Closed"),
                         this, SLOT(closedByDesktop()));
            QVariantMap options;
            options.insert(QStringLiteral("types"),
                           QVariant::fromValue<uint>(deviceKeyboard | devicePointer));
            if (version_ >= firstPersistingVersion) {
                options.insert(QStringLiteral("persist_mode"),
                               QVariant::fromValue<uint>(persistWhileRunning));
                if (!restoreToken_.isEmpty()) {
                    options.insert(QStringLiteral("restore_token"), restoreToken_);
                }
            }
            request(Step::SelectDevices, remoteDesktop, QStringLiteral("SelectDevices"),
                    {QVariant::fromValue(QDBusObjectPath(sessionPath_))}, options);
            return;
        }
        case Step::SelectDevices: {
            QVariantMap options;
            options.insert(QStringLiteral("types"), QVariant::fromValue<uint>(sourceMonitor));
            options.insert(QStringLiteral("multiple"), true);
            if (cursorMetadata_) {
                options.insert(QStringLiteral("cursor_mode"),
                               QVariant::fromValue<uint>(cursorAsMetadata));
            }
            request(Step::SelectSources, screenCast, QStringLiteral("SelectSources"),
                    {QVariant::fromValue(QDBusObjectPath(sessionPath_))}, options);
            return;
        }
        case Step::SelectSources:
            request(Step::Start, remoteDesktop, QStringLiteral("Start"),
                    {QVariant::fromValue(QDBusObjectPath(sessionPath_)), parentWindow_}, {});
            return;
        case Step::Start:
            granted(results);
            return;
    }
}

void PortalSession::granted(const QVariantMap& results) {
    devices_ = results.value(QStringLiteral("devices")).toUInt();
    streams_ = readStreams(results.value(QStringLiteral("streams")));
    const QString token = results.value(QStringLiteral("restore_token")).toString();
    if (!token.isEmpty()) restoreToken_ = token;
    const std::uint32_t both = deviceKeyboard | devicePointer;
    if ((devices_ & both) != both || streams_.empty()) {
        refuse(Refusal::InputNotShared);
        return;
    }
    setState(State::Granted);
    wakeDevices();
}

void PortalSession::wakeDevices() {
    // mutter puts the session's virtual pointer and keyboard on the seat only with their first
    // event, which no window receives. A motion by nothing and the reserved key, which has no
    // meaning to any program, bring them up before the first real event.
    notify({.kind = PortalCall::Kind::MoveBy});
    keyboardKeycode(reservedKey, true);
    keyboardKeycode(reservedKey, false);
}

void PortalSession::refuse(Refusal why) {
    endSession(true);
    refusal_ = why;
    setState(State::Refused);
}

void PortalSession::closedByDesktop() {
    endSession(false);
    if (state_ == State::Starting) {
        refusal_ = Refusal::Unavailable;
        setState(State::Refused);
    } else if (state_ == State::Granted) {
        setState(State::Closed);
    }
}

void PortalSession::setState(State state) {
    state_ = state;
    for (const auto& observer : observers_) observer();
}

void PortalSession::openPipeWireRemote(std::function<void(int)> opened) {
    if (state_ != State::Granted) return;
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, screenCast,
                                                       QStringLiteral("OpenPipeWireRemote"));
    call.setArguments({QVariant::fromValue(QDBusObjectPath(sessionPath_)), QVariantMap{}});
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, watcher, session = sessionPath_, opened = std::move(opened)] {
                watcher->deleteLater();
                const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *watcher;
                // The remote belongs to the session it was asked for.
                if (reply.isError() || state_ != State::Granted || sessionPath_ != session) {
                    return;
                }
                const int fd = fcntl(reply.value().fileDescriptor(), F_DUPFD_CLOEXEC, 0);
                if (fd >= 0) opened(fd);
            });
}

void PortalSession::forgetRequest() {
    if (requestPath_.isEmpty()) return;
    bus_.disconnect(portalService, requestPath_, requestInterface, QStringLiteral("Response"), this,
                    SLOT(responded(uint, QVariantMap, QDBusMessage)));
    requestPath_.clear();
}

bool PortalSession::notify(const PortalCall& call) {
    if (state_ != State::Granted) return false;
    if (!queued_.push(call)) return false;
    if (!inFlight_) sendNext();
    return true;
}

QDBusMessage PortalSession::message(const PortalCall& call) const {
    QString method;
    QVariantMap options;
    QList<QVariant> arguments;
    switch (call.kind) {
        case PortalCall::Kind::MoveTo:
            method = QStringLiteral("NotifyPointerMotionAbsolute");
            arguments = {QVariant::fromValue<uint>(call.node), call.x, call.y};
            break;
        case PortalCall::Kind::MoveBy:
            method = QStringLiteral("NotifyPointerMotion");
            arguments = {call.x, call.y};
            break;
        case PortalCall::Kind::Scroll:
            method = QStringLiteral("NotifyPointerAxis");
            options.insert(QStringLiteral("finish"), true);
            arguments = {call.x, call.y};
            break;
        case PortalCall::Kind::Button:
            method = QStringLiteral("NotifyPointerButton");
            arguments = {QVariant::fromValue<int>(call.code),
                         QVariant::fromValue<uint>(call.press ? 1 : 0)};
            break;
        case PortalCall::Kind::Key:
            method = QStringLiteral("NotifyKeyboardKeycode");
            arguments = {QVariant::fromValue<int>(call.code),
                         QVariant::fromValue<uint>(call.press ? 1 : 0)};
            break;
        case PortalCall::Kind::Keysym:
            method = QStringLiteral("NotifyKeyboardKeysym");
            arguments = {QVariant::fromValue<int>(call.code),
                         QVariant::fromValue<uint>(call.press ? 1 : 0)};
            break;
    }
    QDBusMessage dbus =
        QDBusMessage::createMethodCall(portalService, portalPath, remoteDesktop, method);
    arguments.prepend(options);
    arguments.prepend(QVariant::fromValue(QDBusObjectPath(sessionPath_)));
    dbus.setArguments(arguments);
    return dbus;
}

// The portal handles each call on a thread of its own, so two calls in flight at once may
// reach the desktop in either order, and a release that overtakes its press is dropped there.
// One call at a time keeps them in order: the portal answers once it has passed a call on.
// What waits meanwhile is coalesced by the queue, so a burst of moves costs one answer.
void PortalSession::sendNext() {
    inFlight_ = nullptr;
    const std::optional<PortalCall> call = queued_.take();
    if (!call) {
        if (closing_) endSession(true);
        return;
    }
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message(*call)), this);
    inFlight_ = watcher;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        if (watcher == inFlight_) sendNext();
    });
}

bool PortalSession::pointerMotionAbsolute(std::uint32_t node, double x, double y) {
    return notify({.kind = PortalCall::Kind::MoveTo, .node = node, .x = x, .y = y});
}

bool PortalSession::pointerButton(std::int32_t evdevButton, bool press) {
    return notify({.kind = PortalCall::Kind::Button, .code = evdevButton, .press = press});
}

bool PortalSession::pointerAxis(double dx, double dy) {
    return notify({.kind = PortalCall::Kind::Scroll, .x = dx, .y = dy});
}

bool PortalSession::keyboardKeycode(std::int32_t evdevKey, bool press) {
    return notify({.kind = PortalCall::Kind::Key, .code = evdevKey, .press = press});
}

bool PortalSession::keyboardKeysym(std::int32_t keysym, bool press) {
    return notify({.kind = PortalCall::Kind::Keysym, .code = keysym, .press = press});
}

}  // namespace vornik
