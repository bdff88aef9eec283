/*
 * Passes bytes between a client and a local server through queues that can delay, limit or swallow
 * them. accept() pairs each client with a new connection to the server; read() stamps what arrives
 * with the time it is due, and a timer calls pump() to write what is due and within the rate. All
 * of it runs as signal handlers on one event loop, so the queues need no lock.
 */
#include "support/tcp_relay.h"

#include <algorithm>
#include <utility>

#include <QHostAddress>

namespace vornik::test {

namespace {

// Due bytes leave on the next tick, so a tick's length may come on top of the latency.
constexpr int pumpMs = 5;

}  // namespace

TcpRelay::TcpRelay(quint16 targetPort) : targetPort_(targetPort) {
    clock_.start();
    pump_.setInterval(pumpMs);
    QObject::connect(&pump_, &QTimer::timeout, &context_, [this] { pump(); });
    QObject::connect(&server_, &QTcpServer::newConnection, &context_, [this] { accept(); });
}

TcpRelay::~TcpRelay() {
    // Destroying a connected socket can emit disconnected, whose handler reaches for the link's
    // other socket.
    for (const auto& link : links_) {
        link->down->disconnect();
        link->up->disconnect();
    }
}

bool TcpRelay::listen() {
    if (!server_.listen(QHostAddress::LocalHost, 0)) return false;
    // Kept because serverPort() is 0 once the server is closed, and mend() needs the same port.
    port_ = server_.serverPort();
    return true;
}

void TcpRelay::cut() {
    server_.close();
    for (const auto& link : links_) {
        // Signals go first: abort() emits disconnected, and the handler would start an orderly
        // close of the other end.
        link->down->disconnect();
        link->up->disconnect();
        link->down->abort();
        link->up->abort();
    }
    links_.clear();
}

bool TcpRelay::mend() {
    return server_.listen(QHostAddress::LocalHost, port_);
}

void TcpRelay::slowDown(int latencyMs, int bytesPerSecond) {
    // Chunks already queued keep the due time they were given.
    latencyMs_ = latencyMs;
    bytesPerSecond_ = bytesPerSecond;
}

void TcpRelay::accept() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        auto link = std::make_unique<Link>();
        link->down.reset(socket);
        // The server was the socket's parent; from here the link alone owns it.
        socket->setParent(nullptr);
        link->up = std::make_unique<QTcpSocket>();
        link->toServer = {link->down.get(), link->up.get(), {}, 0};
        link->toClient = {link->up.get(), link->down.get(), {}, 0};
        // The handlers hold this pointer and the directions point at the sockets. Both stay valid
        // when links_ grows, because the link itself lives on the heap.
        Link* raw = link.get();
        for (QTcpSocket* end : {raw->down.get(), raw->up.get()}) {
            end->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        }
        QObject::connect(raw->down.get(), &QTcpSocket::readyRead, &context_,
                         [this, raw] { read(raw->toServer); });
        QObject::connect(raw->up.get(), &QTcpSocket::readyRead, &context_,
                         [this, raw] { read(raw->toClient); });
        // A close passes through unless the link is silent: a dead network closes nothing.
        QObject::connect(raw->down.get(), &QTcpSocket::disconnected, &context_, [this, raw] {
            if (!silent_) raw->up->disconnectFromHost();
        });
        QObject::connect(raw->up.get(), &QTcpSocket::disconnected, &context_, [this, raw] {
            if (!silent_) raw->down->disconnectFromHost();
        });
        raw->up->connectToHost(QHostAddress::LocalHost, targetPort_);
        links_.push_back(std::move(link));
    }
    if (!pump_.isActive()) {
        // Time that passed before the pump ran must not count towards the first tick's budget.
        lastPumpMs_ = clock_.elapsed();
        pump_.start();
    }
}

void TcpRelay::read(Direction& direction) {
    QByteArray bytes = direction.from->readAll();
    // The bytes are already read from the socket, so a silent relay drops them while the sender
    // still sees them accepted.
    if (silent_ || bytes.isEmpty()) return;
    direction.queue.push_back({clock_.elapsed() + latencyMs_, std::move(bytes)});
}

void TcpRelay::pump() {
    const std::int64_t now = clock_.elapsed();
    const double elapsed = static_cast<double>(now - lastPumpMs_) / 1000.0;
    lastPumpMs_ = now;
    for (const auto& link : links_) {
        pump(link->toServer, elapsed);
        pump(link->toClient, elapsed);
    }
}

void TcpRelay::pump(Direction& direction, double elapsedSeconds) {
    if (silent_) {
        direction.queue.clear();
        return;
    }
    // Bytes from the client may come before the server's side is connected; they wait in the
    // queue.
    if (direction.to->state() != QAbstractSocket::ConnectedState) return;
    const std::int64_t now = clock_.elapsed();
    if (bytesPerSecond_ > 0) {
        // At most a tenth of a second's worth saved up, so that a quiet spell buys no burst.
        direction.budget =
            std::min(direction.budget + elapsedSeconds * bytesPerSecond_, bytesPerSecond_ / 10.0);
    }
    // At 10000 bytes per second a 5 ms tick adds 50 bytes. From an empty budget, a chunk of 120
    // bytes leaves as 50, 50 and 20 over three ticks.
    while (!direction.queue.empty() && direction.queue.front().dueMs <= now) {
        Chunk& chunk = direction.queue.front();
        qsizetype count = chunk.bytes.size();
        if (bytesPerSecond_ > 0) {
            // The cast drops a fraction of a byte, which stays in the budget for later ticks. With
            // less than one byte to spend the loop must end, or it would spin on the same chunk.
            count = std::min(count, static_cast<qsizetype>(direction.budget));
            if (count == 0) break;
            direction.budget -= static_cast<double>(count);
        }
        direction.to->write(chunk.bytes.first(count));
        // The due time less the latency is the arrival: with a latency of 100, a chunk read at
        // 1000 is due at 1100 and, written at 1130, has waited 130.
        longestWaitMs_ = std::max(longestWaitMs_, now - (chunk.dueMs - latencyMs_));
        if (count == chunk.bytes.size()) {
            direction.queue.pop_front();
        } else {
            chunk.bytes.remove(0, count);
        }
    }
}

}  // namespace vornik::test
