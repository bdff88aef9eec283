/*
 * Counts, per watched socket, the timer ticks since its peer was last heard, and hands a socket
 * over once the count reaches the limit. Incoming frames set the count to zero, ticks raise it and
 * ping. The timer runs only while the map holds a socket.
 */
#include "server/heartbeat.h"

#include <utility>
#include <vector>

namespace vornik::service {

Heartbeat::Heartbeat(std::function<void(QWebSocket*)> silent) : silent_(std::move(silent)) {
    timer_.setInterval(intervalMs);
    QObject::connect(&timer_, &QTimer::timeout, &context_, [this] { tick(); });
}

void Heartbeat::watch(QWebSocket* socket) {
    silentTicks_[socket] = 0;
    const auto heardHere = [this, socket] { heard(socket); };
    QObject::connect(socket, &QWebSocket::textMessageReceived, &context_, heardHere);
    QObject::connect(socket, &QWebSocket::binaryMessageReceived, &context_, heardHere);
    QObject::connect(socket, &QWebSocket::pong, &context_, heardHere);
    // Runs on `destroyed` too, when the pointer may serve only as a map key and must not be
    // dereferenced.
    const auto forget = [this, socket] {
        silentTicks_.erase(socket);
        if (silentTicks_.empty()) timer_.stop();
    };
    QObject::connect(socket, &QWebSocket::disconnected, &context_, forget);
    QObject::connect(socket, &QObject::destroyed, &context_, forget);
    // An idle service costs nothing.
    if (!timer_.isActive()) timer_.start();
}

void Heartbeat::heard(QWebSocket* socket) {
    // Looked up rather than indexed, since indexing would put back a socket already forgotten, and
    // a later tick would ping it.
    if (const auto found = silentTicks_.find(socket); found != silentTicks_.end()) {
        found->second = 0;
    }
}

void Heartbeat::tick() {
    std::vector<QWebSocket*> silent;
    for (auto& [socket, ticks] : silentTicks_) {
        // A peer last heard just after a tick is pinged at counts 1, 2 and 3 and dropped at 4,
        // about 8 s later.
        if (++ticks >= silentIntervals) {
            silent.push_back(socket);
        } else {
            socket->ping();
        }
    }
    // Outside the loop: dropping a socket may disconnect it, which erases it from the map.
    for (QWebSocket* socket : silent) {
        silentTicks_.erase(socket);
        QObject::disconnect(socket, nullptr, &context_, nullptr);
        silent_(socket);
    }
    if (silentTicks_.empty()) timer_.stop();
}

}  // namespace vornik::service
