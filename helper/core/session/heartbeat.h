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
    // Through a relay adding 300 ms each way and limiting each direction to 64 kB/s, with 30
    // moves a second one way and the pointer reports the other, no byte waited more than
    // 380 ms: a pong is back well within one interval. One ping every 2 s costs a frame of a
    // few bytes each way. After 4 intervals without any frame the connection counts as dead, so
    // control ends at most 8 s after the network went quiet (7.4 to 7.7 s measured end to end)
    // and only a link that stalls for more than 6 s on end is mistaken for a dead one.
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
