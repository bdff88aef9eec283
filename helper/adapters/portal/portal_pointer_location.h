#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "ports/pointer_location.h"
#include "adapters/portal/portal_session.h"
#include "adapters/portal/screen_cast_cursor.h"

namespace vornik {

// The pointer of a Wayland desktop, read from the shared monitors' screen cast while the
// portal session is granted. Unknown when the portal offers no cursor metadata.
class PortalPointerLocation final : public PointerLocation {
  public:
    explicit PortalPointerLocation(PortalSession& session);

    std::optional<Point> current() override;

  private:
    void sessionChanged();

    PortalSession& session_;
    std::unique_ptr<ScreenCastCursor> cursor_;
    // Counts the grants, so that a connection asked for by an earlier one is not used.
    std::uint64_t grant_ = 0;
};

}  // namespace vornik
