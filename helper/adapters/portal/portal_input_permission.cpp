#include "adapters/portal/portal_trust.h"

namespace vornik {

void PortalTrust::requestPrompt() {
    session_.start(parentWindow_ ? parentWindow_() : QString());
}

void PortalTrust::onRevoked(std::function<void()> revoked) {
    // Granted, then closed without our release: the desktop ended the session.
    session_.onStateChanged([this, revoked = std::move(revoked), granted = false]() mutable {
        const PortalSession::State state = session_.state();
        if (state == PortalSession::State::Granted) {
            granted = true;
        } else if (state == PortalSession::State::Closed && granted) {
            granted = false;
            if (!releasing_) revoked();
        }
    });
}

std::optional<TrustRefusal> PortalTrust::refusal() {
    if (session_.state() != PortalSession::State::Refused) return std::nullopt;
    switch (session_.refusal().value_or(PortalSession::Refusal::Unavailable)) {
        case PortalSession::Refusal::Cancelled:
            return TrustRefusal::Declined;
        case PortalSession::Refusal::InputNotShared:
            return TrustRefusal::InputNotShared;
        case PortalSession::Refusal::Unavailable:
            return TrustRefusal::NotOffered;
    }
    return TrustRefusal::NotOffered;
}

}  // namespace vornik
