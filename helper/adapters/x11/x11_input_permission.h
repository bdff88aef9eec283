#pragma once

#include "ports/trust.h"
#include "adapters/x11/x11_connection.h"

namespace vornik {

// X11 asks no permission for synthetic input: any client may use XTest once the server has
// it, so there is nothing to prompt for and no settings to open.
class X11Trust final : public Trust {
  public:
    explicit X11Trust(X11Connection& connection) : connection_(connection) {}

    bool isTrusted() override;
    void requestPrompt() override {}
    void openSettings() override {}
    bool hasSettings() override { return false; }
    // Without the XTEST extension this server takes no synthetic input from anyone.
    std::optional<TrustRefusal> refusal() override;

  private:
    X11Connection& connection_;
};

}  // namespace vornik
