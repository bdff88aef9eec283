#pragma once

#include <functional>
#include <map>

#include <QObject>
#include <QTimer>
#include <QWebSocket>

namespace vornik::service {

// Finds the peers whose network went silent without closing: a console or helper on a laptop
// that slept or a Wi-Fi that switched would otherwise hold its visit until TCP gives up. One
// timer pings every watched socket; a socket from which nothing at all, pong or message, has
// come for the limit is handed to `silent`, which is expected to drop it.
class Heartbeat {
  public:
    // As on the helper's side: one small frame each way every 2 s, and a peer is given up
    // after 4 silent intervals, so control ends at most 8 s after the network went quiet while
    // a link may stall for 6 s on end before it counts as dead.
    static constexpr int intervalMs = 2000;
    static constexpr int silentIntervals = 4;

    explicit Heartbeat(std::function<void(QWebSocket*)> silent);
    Heartbeat(const Heartbeat&) = delete;
    Heartbeat& operator=(const Heartbeat&) = delete;

    // Watches the socket until it disconnects or goes silent. Any frame from its peer counts,
    // a pong or a message, the pages' heartbeat among them.
    void watch(QWebSocket* socket);

  private:
    void heard(QWebSocket* socket);
    void tick();

    std::function<void(QWebSocket*)> silent_;
    std::map<QWebSocket*, int> silentTicks_;
    QTimer timer_;
    // Signal context of the watched sockets; declared last so that it goes first.
    QObject context_;
};

}  // namespace vornik::service
