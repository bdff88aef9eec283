/*
 * Expresses the input permission in terms of the portal session: a request starts the session, and
 * its states and refusal reasons become the permission's own.
 */
#include "adapters/portal/portal_input_permission.h"

namespace vornik {

void PortalInputPermission::requestPrompt() {
    session_.start(parentWindow_ ? parentWindow_() : QString());
}

void PortalInputPermission::onRevoked(std::function<void()> revoked) {
    // Granted, then closed without our release: the desktop ended the session.
    session_.onStateChanged([this, revoked = std::move(revoked), granted = false]() mutable {
        const PortalSession::State state = session_.state();
        if (state == PortalSession::State::Granted) {
            granted = true;
        } else if (state == PortalSession::State::Closed && granted) {
            // Cleared before the callback, so each grant reports at most one revocation. A session
            // closed before it was granted reports none.
            granted = false;
            // Observers run inside close(), while release() still has the flag set, so the
            // helper's own closing is not reported.
            if (!releasing_) revoked();
        }
    });
}

std::optional<PermissionRefusal> PortalInputPermission::refusal() {
    if (session_.state() != PortalSession::State::Refused) return std::nullopt;
    switch (session_.refusal().value_or(PortalSession::Refusal::Unavailable)) {
        case PortalSession::Refusal::Cancelled:
            return PermissionRefusal::Declined;
        case PortalSession::Refusal::InputNotShared:
            return PermissionRefusal::InputNotShared;
        case PortalSession::Refusal::Unavailable:
            return PermissionRefusal::NotOffered;
    }
    return PermissionRefusal::NotOffered;
}

}  // namespace vornik
