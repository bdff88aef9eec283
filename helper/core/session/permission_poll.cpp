/*
 * Asks for the input permission on a repeating timer and ends with at most one of two callbacks.
 * Each tick runs check, where a grant is looked at before a refusal; with neither, the poll goes
 * on. Stopping drops the timer and both callbacks.
 */
#include "core/session/permission_poll.h"

#include <utility>

namespace vornik {

namespace {

constexpr double pollSeconds = 1.0;

}  // namespace

PermissionPoll::PermissionPoll(Scheduler& scheduler, InputPermission& permission)
    : scheduler_(scheduler), permission_(permission) {}

void PermissionPoll::start(std::function<void()> granted,
                           std::function<void(PermissionRefusal)> refused) {
    stop();
    granted_ = std::move(granted);
    refused_ = std::move(refused);
    // The timer is this object's, so its ticks end with it.
    timer_ = scheduler_.repeat(pollSeconds, [this] { check(); });
}

void PermissionPoll::stop() {
    timer_.reset();
    granted_ = nullptr;
    refused_ = nullptr;
}

void PermissionPoll::check() {
    if (permission_.isGranted()) {
        // Moved out first, since stop clears the member; called last, so it may start the poll
        // again.
        const std::function<void()> granted = std::move(granted_);
        stop();
        granted();
    } else if (const std::optional<PermissionRefusal> why = permission_.refusal()) {
        const std::function<void(PermissionRefusal)> refused = std::move(refused_);
        stop();
        refused(*why);
    }
}

}  // namespace vornik
