// Consent: the user's answer to an offer, and the wait for the permission to post input.
#include "session/controller.h"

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
    if (permissionTimer_) permissionTimer_->invalidate();
    permissionTimer_ = repeatOnMainThread(permissionPollSeconds, &Controller::permissionTick);
}

void Controller::permissionTick() {
    // A tick queued just before close() stopped the poll must not act after it.
    if (!permissionTimer_ || !platform_.trust.isTrusted()) return;
    if (permissionTimer_) {
        permissionTimer_->invalidate();
        permissionTimer_.reset();
    }
    platform_.windows.activate();
    setPhase(phase::Starting{});
    send(typeOnlyMessage("bind"));
}

void Controller::decline() {
    send(typeOnlyMessage("decline"));
    setPhase(phase::Ended{"You didn't allow control. Nothing was changed."});
    close();
}

void Controller::openAccessibilitySettings() {
    platform_.trust.openSettings();
}

}  // namespace vornik
