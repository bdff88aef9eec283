#pragma once

#include <vector>

#include "ports/displays.h"
#include "adapters/portal/remote_desktop_calls.h"

namespace vornik {

// The monitors the user shared with the session, in logical pixels; none before it is
// granted. The portal tells no pixel sizes, so displays match the picture by their size.
class PortalDisplays final : public Displays {
  public:
    explicit PortalDisplays(const RemoteDesktopCalls& session) : session_(session) {}

    std::vector<DisplayInfo> activeDisplays() override;
    Rect mainDisplayBounds() override;

  private:
    const RemoteDesktopCalls& session_;
};

}  // namespace vornik
