#include "core/session/heartbeat.h"

#include <utility>

namespace vornik {

Heartbeat::Heartbeat(Scheduler& scheduler, std::function<void()> ping, std::function<void()> silent)
    : scheduler_(scheduler), ping_(std::move(ping)), silent_(std::move(silent)) {}

void Heartbeat::heard() {
    silentTicks_ = 0;
    // The timer is this object's, so its ticks end with it.
    if (!timer_) timer_ = scheduler_.repeat(intervalSeconds, [this] { tick(); });
}

void Heartbeat::stop() {
    if (timer_) timer_->invalidate();
    timer_.reset();
}

void Heartbeat::tick() {
    if (++silentTicks_ < silentIntervals) {
        ping_();
        return;
    }
    const std::function<void()> silent = silent_;
    stop();
    // Last: the callback may end the owner of this heartbeat.
    silent();
}

}  // namespace vornik
