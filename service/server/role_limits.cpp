#include "server/role_limits.h"

#include <chrono>
#include <memory>

#include <QTimer>

#include "rules/frame_budget.h"

namespace vornik::service {

namespace {

struct Watch {
    explicit Watch(double framesPerSecond) : budget(framesPerSecond) {}
    FrameBudget budget;
    bool heard = false;
    bool closing = false;
};

// Closed from the event loop: Qt still reads the socket after announcing a frame.
void closeFromLoop(QWebSocket& socket) {
    QMetaObject::invokeMethod(
        &socket, [&socket] { socket.close(QWebSocketProtocol::CloseCodePolicyViolated); },
        Qt::QueuedConnection);
}

}  // namespace

void holdToRoleLimits(QWebSocket& socket, const RoleLimits& limits) {
    auto watch = std::make_shared<Watch>(limits.framesPerSecond);
    const auto arrived = [&socket, watch] {
        watch->heard = true;
        if (watch->closing || watch->budget.take(std::chrono::steady_clock::now())) return;
        watch->closing = true;
        QObject::disconnect(&socket, &QWebSocket::textMessageReceived, nullptr, nullptr);
        QObject::disconnect(&socket, &QWebSocket::binaryMessageReceived, nullptr, nullptr);
        closeFromLoop(socket);
    };
    QObject::connect(&socket, &QWebSocket::textMessageReceived, &socket, arrived);
    QObject::connect(&socket, &QWebSocket::binaryMessageReceived, &socket, arrived);
    if (limits.firstMessage.count() == 0) return;
    QTimer::singleShot(limits.firstMessage, &socket, [&socket, watch] {
        if (watch->heard || watch->closing) return;
        watch->closing = true;
        closeFromLoop(socket);
    });
}

}  // namespace vornik::service
