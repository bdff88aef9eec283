#pragma once

#include <vector>

#include "ports/displays.h"

namespace vornik {

// The active displays as Quartz Display Services lists them: bounds in points, and the
// current mode's size in pixels, which is larger on a Retina display.
class MacDisplays final : public Displays {
  public:
    std::vector<DisplayInfo> activeDisplays() override;
    Rect mainDisplayBounds() override;
};

}  // namespace vornik
