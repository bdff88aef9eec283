#pragma once

#include <optional>

#include "ports/pointer_location.h"

namespace vornik {

// Reads the pointer from a fresh event, whose location CoreGraphics sets to the pointer's,
// already with the origin at the top-left of the main display.
class MacPointerLocation final : public PointerLocation {
  public:
    std::optional<Point> current() override;
};

}  // namespace vornik
