// Consent: the user's answer to an offer, and the wait for the permission to post input.
#include "session/controller.h"
#include "session/texts.h"

namespace vornik {

namespace {

constexpr double permissionPollSeconds = 1.0;

}  // namespace

void Controller::allow() {
    if (platform_.trust.isTrusted()) {
        setPhase(phase::Starting{});
        send(typeOnlyMessage("bind"));
        return;
    }
    platform_.trust.requestPrompt();
    setPhase(phase::NeedsPermission{});
    stopPermissionPoll();
    permissionTimer_ = repeatOnMainThread(permissionPollSeconds, &Controller::permissionTick);
}

void Controller::permissionTick() {
    // The poll belongs to the offer the user allowed: leaving the permission screen, by
    // whatever cause, stops it, and a tick queued just before that must not bind.
    if (!permissionTimer_ || !std::holds_alternative<phase::NeedsPermission>(phase_)) return;
    if (!platform_.trust.isTrusted()) return;
    platform_.windows.activate();
    setPhase(phase::Starting{});
    send(typeOnlyMessage("bind"));
}

void Controller::stopPermissionPoll() {
    if (!permissionTimer_) return;
    permissionTimer_->invalidate();
    permissionTimer_.reset();
}

void Controller::decline() {
    send(typeOnlyMessage("decline"));
    setPhase(phase::Ended{std::string(text::declined)});
    close();
}

void Controller::openAccessibilitySettings() {
    platform_.trust.openSettings();
}

}  // namespace vornik
