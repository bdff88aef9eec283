/*
 * Asks for permission by starting the portal session, and translates the session's refusal into a
 * TrustRefusal.
 */
#include "platform/portal/portal_trust.h"

namespace vornik {

void PortalTrust::requestPrompt() {
    session_.start(parentWindow_ ? parentWindow_() : QString());
}

std::optional<TrustRefusal> PortalTrust::refusal() {
    if (session_.state() != PortalSession::State::Refused) return std::nullopt;
    // A refused session that gives no reason counts as Unavailable and so reads as NotOffered.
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
