// Consent: the user's answer to an offer, and the wait for the permission to post input.
#include "core/session/controller.h"
#include "core/session/protocol.h"
#include "core/session/texts.h"

namespace vornik {

void Controller::allow() {
    if (services_.permission.isGranted()) {
        setPhase(phase::Starting{});
        send(typeOnlyMessage(protocol::type::bind));
        return;
    }
    services_.permission.requestPrompt();
    if (const std::optional<PermissionRefusal> why = services_.permission.refusal()) {
        permissionRefused(*why);
        return;
    }
    setPhase(phase::NeedsPermission{});
    // The poll belongs to the offer the user allowed: leaving the permission screen, by
    // whatever cause, stops it.
    permissionPoll_.start([this] { permissionGranted(); },
                          [this](PermissionRefusal why) { permissionRefused(why); });
}

void Controller::permissionGranted() {
    services_.windowLevels.activate();
    setPhase(phase::Starting{});
    send(typeOnlyMessage(protocol::type::bind));
}

// The system said no where the user said yes: the visit is declined, with what happened.
void Controller::permissionRefused(PermissionRefusal why) {
    declineWith(text::refused(why));
}

void Controller::decline() {
    declineWith(text::declined);
}

void Controller::declineWith(Text sentence) {
    send(typeOnlyMessage(protocol::type::decline));
    setPhase(phase::Ended{std::move(sentence)});
    close();
}

void Controller::openAccessibilitySettings() {
    services_.permission.openSettings();
}

}  // namespace vornik
