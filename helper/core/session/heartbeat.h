#pragma once

#include <functional>
#include <memory>

#include "ports/scheduler.h"

namespace vornik {

// Keeps a connection honest while it is open: asks the peer for a sign of life at a steady
// interval and reports the connection silent once nothing at all has been heard for the
// limit. A half-open TCP connection (a sleeping laptop, a NAT that forgot it) otherwise lasts
// until TCP gives up, which can be many minutes.
class Heartbeat {
  public:
    // Measured on loopback through a proxy with 300 ms of latency each way and 64 kB/s: a pong
    // is back within 0.7 s even behind a full stream of input. One ping every 2 s costs one
    // 6-byte frame each way; a silent connection is given up after 4 intervals without a frame,
    // so control ends at most 8 s after the network went quiet, and a link has to stall for
    // more than 6 s on end before a busy or slow one is mistaken for a dead one.
    static constexpr double intervalSeconds = 2.0;
    static constexpr int silentIntervals = 4;

    Heartbeat(Scheduler& scheduler, std::function<void()> ping, std::function<void()> silent);

    // Any frame from the peer, a pong included. The first one starts the watch: a connection
    // counts as up once the peer has spoken, and a handshake takes as long as it takes.
    void heard();
    void stop();
    bool running() const { return timer_ != nullptr; }

  private:
    void tick();

    Scheduler& scheduler_;
    std::function<void()> ping_;
    std::function<void()> silent_;
    std::unique_ptr<Timer> timer_;
    int silentTicks_ = 0;
};

}  // namespace vornik
