#pragma once

#include <vector>

#include "ports/displays.h"
#include "adapters/x11/x11_connection.h"

namespace vornik {

// The active monitors of the default screen, as RandR reports them; on X11 a point is a
// root window pixel.
class X11Displays final : public Displays {
  public:
    explicit X11Displays(X11Connection& connection) : connection_(connection) {}

    std::vector<DisplayInfo> activeDisplays() override;
    Rect mainDisplayBounds() override;

  private:
    X11Connection& connection_;
};

}  // namespace vornik
