// Consent: the user's answer to an offer, and the wait for the permission to post input.
#include "session/controller.h"
#include "session/texts.h"

namespace vornik {

void Controller::allow() {
    if (services_.trust.isTrusted()) {
        setPhase(phase::Starting{});
        send(typeOnlyMessage("bind"));
        return;
    }
    services_.trust.requestPrompt();
    setPhase(phase::NeedsPermission{});
    // The poll belongs to the offer the user allowed: leaving the permission screen, by
    // whatever cause, stops it.
    permissionPoll_.start([this] { permissionGranted(); });
}

void Controller::permissionGranted() {
    services_.windows.activate();
    setPhase(phase::Starting{});
    send(typeOnlyMessage("bind"));
}

void Controller::decline() {
    send(typeOnlyMessage("decline"));
    setPhase(phase::Ended{std::string(text::declined)});
    close();
}

void Controller::openAccessibilitySettings() {
    services_.trust.openSettings();
}

}  // namespace vornik
