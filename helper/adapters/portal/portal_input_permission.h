#pragma once

#include <QString>

#include <functional>
#include <optional>

#include "adapters/portal/portal_session.h"
#include "ports/trust.h"

namespace vornik {

// The permission to post input is the portal session itself: asking starts it and shows the
// desktop's dialog, and giving it back closes the session.
class PortalTrust final : public Trust {
  public:
    // `parentWindow` names the window the desktop's dialog belongs to, when asked for.
    PortalTrust(PortalSession& session, std::function<QString()> parentWindow)
        : session_(session), parentWindow_(std::move(parentWindow)) {}

    bool isTrusted() override { return session_.state() == PortalSession::State::Granted; }
    void requestPrompt() override;
    void openSettings() override {}
    bool hasSettings() override { return false; }
    std::optional<TrustRefusal> refusal() override;
    void release() override {
        releasing_ = true;
        session_.close();
        releasing_ = false;
    }
    void onRevoked(std::function<void()> revoked) override;

  private:
    PortalSession& session_;
    bool releasing_ = false;
    std::function<QString()> parentWindow_;
};

}  // namespace vornik
