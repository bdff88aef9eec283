#pragma once

#include <optional>

#include "ports/geometry.h"

namespace vornik {

class PointerLocation {
  public:
    virtual ~PointerLocation() = default;
    // Where the pointer is now, in global display coordinates; absent when unknown.
    virtual std::optional<Point> current() = 0;
};

}  // namespace vornik
