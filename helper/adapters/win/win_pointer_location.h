#pragma once

#include "ports/pointer_location.h"

namespace vornik {

class WinPointerLocation final : public PointerLocation {
  public:
    // Absent while the pointer cannot be read, as on the secure desktop of a UAC prompt.
    std::optional<Point> current() override;
};

}  // namespace vornik
