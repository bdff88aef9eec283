/*
 * Accepts one WebSocket client on loopback and keeps what it sends and how it leaves. Qt's signal
 * handlers fill the shared state, and the waiting methods run the event loop until that state
 * shows what they wait for, so handlers and tests take turns on one thread. Call listen() before
 * url(), which needs the bound port.
 */
#include "e2e/scripted_service.h"

#include <algorithm>
#include <iterator>

#include <QHostAddress>
#include <QTest>

#include "e2e/timeouts.h"

namespace vornik::e2e {

using nlohmann::json;

ScriptedService::ScriptedService()
    : server_(QStringLiteral("scripted service"), QWebSocketServer::NonSecureMode) {
    QObject::connect(&server_, &QWebSocketServer::newConnection, &server_, [this] {
        QWebSocket* next = server_.nextPendingConnection();
        // client_ stays set after a disconnect, so a second connection is refused even when the
        // first has gone.
        if (client_) {
            next->abort();
            next->deleteLater();
            return;
        }
        client_.reset(next);
        path_ = client_->requestUrl().path().toStdString();
        QObject::connect(client_.get(), &QWebSocket::textMessageReceived, client_.get(),
                         [this](const QString& text) {
                             // Without exceptions, text that is not JSON is stored as a discarded
                             // value: it still counts as a frame, and ofType() does not match it.
                             received_.push_back(json::parse(text.toStdString(), nullptr, false));
                         });
        // Qt reports code 1000 also for a connection that dropped; only a closing handshake
        // from the client makes the server answer it, which is announced here.
        QObject::connect(client_.get(), &QWebSocket::aboutToClose, client_.get(), [this] {
            if (!dropped_ && !closeCode_) closeCode_ = client_->closeCode();
        });
        QObject::connect(client_.get(), &QWebSocket::disconnected, client_.get(),
                         [this] { gone_ = true; });
    });
}

bool ScriptedService::listen() {
    // Port 0 lets the system pick a free one.
    return server_.listen(QHostAddress::LocalHost, 0);
}

std::string ScriptedService::url() const {
    return "ws://127.0.0.1:" + std::to_string(server_.serverPort()) + "/ws/helper";
}

bool ScriptedService::waitForClient() {
    return QTest::qWaitFor([this] { return client_ != nullptr; }, deadlineMs);
}

void ScriptedService::send(const json& message) {
    if (client_) client_->sendTextMessage(QString::fromStdString(message.dump()));
}

void ScriptedService::drop() {
    // Set before the abort, so that a close handler running during it records no code.
    dropped_ = true;
    if (client_) client_->abort();
}

std::optional<json> ScriptedService::waitForMessage(const Match& matches, std::size_t from) {
    std::optional<json> found;
    static_cast<void>(QTest::qWaitFor(
        [&] {
            // Checked at each poll, since stepping past the end would be undefined: with two
            // messages received and `from` 3, the search starts once a fourth has arrived.
            if (from >= received_.size()) return false;
            const auto it =
                std::find_if(std::next(received_.begin(), static_cast<std::ptrdiff_t>(from)),
                             received_.end(), matches);
            // Copied, because later frames may move the vector's elements.
            if (it != received_.end()) found = *it;
            return found.has_value();
        },
        deadlineMs));
    return found;
}

bool ScriptedService::hasMessage(const Match& matches) const {
    return std::any_of(received_.begin(), received_.end(), matches);
}

bool ScriptedService::waitForCloseCode() {
    return QTest::qWaitFor([this] { return closeCode_.has_value(); }, deadlineMs);
}

bool ScriptedService::waitForGone() {
    return QTest::qWaitFor([this] { return gone_; }, deadlineMs);
}

ScriptedService::Match ofType(std::string type) {
    return [type = std::move(type)](const json& message) {
        // value() throws on anything but an object, so the kind is tested first.
        return message.is_object() && message.value("type", "") == type;
    };
}

}  // namespace vornik::e2e
