#pragma once

#include "ports/input_permission.h"
#include "adapters/x11/x11_connection.h"

namespace vornik {

// X11 asks no permission for synthetic input: any client may use XTest once the server has
// it, so there is nothing to prompt for and no settings to open.
class X11InputPermission final : public InputPermission {
  public:
    explicit X11InputPermission(X11Connection& connection) : connection_(connection) {}

    bool isGranted() override;
    void requestPrompt() override {}
    void openSettings() override {}
    bool hasSettings() override { return false; }
    // Without the XTEST extension this server takes no synthetic input from anyone.
    std::optional<PermissionRefusal> refusal() override;

  private:
    X11Connection& connection_;
};

}  // namespace vornik
