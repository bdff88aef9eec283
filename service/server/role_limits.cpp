#include "server/role_limits.h"

#include <chrono>
#include <memory>

#include "rules/frame_budget.h"

namespace vornik::service {

namespace {

struct Watch {
    explicit Watch(double framesPerSecond) : budget(framesPerSecond) {}
    FrameBudget budget;
    Deadline firstMessage;
    bool closing = false;
};

// Closed from the event loop: Qt still reads the socket after announcing a frame.
void closeFromLoop(QWebSocket& socket) {
    QMetaObject::invokeMethod(
        &socket, [&socket] { socket.close(QWebSocketProtocol::CloseCodePolicyViolated); },
        Qt::QueuedConnection);
}

}  // namespace

void holdToRoleLimits(QWebSocket& socket, const RoleLimits& limits, DeadlineQueue& deadlines) {
    auto watch = std::make_shared<Watch>(limits.framesPerSecond);
    const auto arrived = [&socket, watch] {
        watch->firstMessage.cancel();
        if (watch->closing || watch->budget.take(std::chrono::steady_clock::now())) return;
        watch->closing = true;
        QObject::disconnect(&socket, &QWebSocket::textMessageReceived, nullptr, nullptr);
        QObject::disconnect(&socket, &QWebSocket::binaryMessageReceived, nullptr, nullptr);
        closeFromLoop(socket);
    };
    QObject::connect(&socket, &QWebSocket::textMessageReceived, &socket, arrived);
    QObject::connect(&socket, &QWebSocket::binaryMessageReceived, &socket, arrived);
    if (limits.firstMessage.count() == 0) return;
    // Held by the socket's connections above, so that it goes with the socket; the call
    // itself holds it weakly for that reason.
    watch->firstMessage =
        deadlines.schedule(limits.firstMessage, [&socket, weak = std::weak_ptr<Watch>(watch)] {
            const std::shared_ptr<Watch> alive = weak.lock();
            if (!alive || alive->closing) return;
            alive->closing = true;
            closeFromLoop(socket);
        });
}

}  // namespace vornik::service
