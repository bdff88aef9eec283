#pragma once

#include "ports/displays.h"

namespace vornik {

// The monitors of the desktop, in virtual-desktop pixels; the primary one is main. The
// program declares itself aware of each monitor's DPI, so these are the monitors' real pixels.
class WinDisplays final : public Displays {
  public:
    std::vector<DisplayInfo> activeDisplays() override;
    Rect mainDisplayBounds() override;
};

}  // namespace vornik
