#include "session/permission_poll.h"

#include <utility>

namespace vornik {

namespace {

constexpr double pollSeconds = 1.0;

}  // namespace

PermissionPoll::PermissionPoll(Scheduler& scheduler, Trust& trust)
    : scheduler_(scheduler), trust_(trust) {}

void PermissionPoll::start(std::function<void()> granted) {
    stop();
    granted_ = std::move(granted);
    // The timer is this object's, so its ticks end with it.
    timer_ = scheduler_.repeat(pollSeconds, [this] { check(); });
}

void PermissionPoll::stop() {
    timer_.reset();
    granted_ = nullptr;
}

void PermissionPoll::check() {
    if (!trust_.isTrusted()) return;
    const std::function<void()> granted = std::move(granted_);
    stop();
    granted();
}

}  // namespace vornik
