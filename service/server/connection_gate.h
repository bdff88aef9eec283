#pragma once

#include <optional>
#include <utility>

#include <QString>
#include <QTcpSocket>

#include "rules/connection_counter.h"
#include "server/connection_limits.h"
#include "server/deadline_queue.h"
#include "server/trusted_proxies.h"

namespace vornik::service {

// One connection's share of the counter, given back when it is destroyed.
class ConnectionPlace {
  public:
    ConnectionPlace(ConnectionCounter& counter, QString source)
        : counter_(&counter), source_(std::move(source)) {}
    ConnectionPlace(ConnectionPlace&& other) noexcept
        : counter_(std::exchange(other.counter_, nullptr)), source_(std::move(other.source_)) {}
    ConnectionPlace& operator=(ConnectionPlace&&) = delete;
    ConnectionPlace(const ConnectionPlace&) = delete;
    ConnectionPlace& operator=(const ConnectionPlace&) = delete;
    ~ConnectionPlace() {
        if (counter_ != nullptr) counter_->close(source_);
    }

  private:
    ConnectionCounter* counter_;
    QString source_;
};

// Where every connection the service accepts passes first, whatever it becomes: a page load,
// a WebSocket of any role, a TLS handshake that never ends. QHttpServer reads a request's
// head and body into memory whole and waits for them for ever, and offers no hook before it
// parses; so the socket is watched here, from its accept until it turns into a WebSocket, by
// reading along ahead of the HTTP server on each readyRead.
class ConnectionGate {
  public:
    // `deadlines` must outlive the gate's sockets.
    ConnectionGate(const ConnectionLimits& limits, DeadlineQueue& deadlines)
        : limits_(limits), counter_(limits.perAddress, limits.total), deadlines_(deadlines) {}
    ConnectionGate(const ConnectionGate&) = delete;
    ConnectionGate& operator=(const ConnectionGate&) = delete;

    // Connections from these count towards the service's cap only: the clients behind a proxy
    // are held to theirs by the proxy.
    void trustProxies(const TrustedProxies& proxies) { proxies_ = proxies; }
    // A place for the connection just accepted on `descriptor`, counted under its address;
    // nothing, with the descriptor closed, when its address or the service is at its cap.
    std::optional<ConnectionPlace> admit(qintptr descriptor);
    // Holds the socket to the request deadline and the size caps until it is upgraded to a
    // WebSocket, and its place until it is destroyed. Call before the HTTP server sees it, so
    // that the gate reads each chunk first.
    void watch(QTcpSocket& socket, ConnectionPlace place) const;
    // No place is left for another connection from any address.
    bool full() const { return counter_.openCount() >= limits_.total; }

  private:
    ConnectionLimits limits_;
    ConnectionCounter counter_;
    DeadlineQueue& deadlines_;
    TrustedProxies proxies_;
};

}  // namespace vornik::service
