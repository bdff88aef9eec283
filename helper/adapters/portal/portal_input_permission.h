#pragma once

#include <QString>

#include <functional>
#include <optional>

#include "adapters/portal/portal_session.h"
#include "ports/input_permission.h"

namespace vornik {

// The permission to post input is the portal session itself: asking starts it and shows the
// desktop's dialog, and giving it back closes the session.
class PortalInputPermission final : public InputPermission {
  public:
    // `parentWindow` names the window the desktop's dialog belongs to, when asked for.
    PortalInputPermission(PortalSession& session, std::function<QString()> parentWindow)
        : session_(session), parentWindow_(std::move(parentWindow)) {}

    bool isGranted() override { return session_.state() == PortalSession::State::Granted; }
    void requestPrompt() override;
    void openSettings() override {}
    bool hasSettings() override { return false; }
    std::optional<PermissionRefusal> refusal() override;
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
