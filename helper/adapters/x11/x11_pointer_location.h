/*
 * Declares a pointer reader that holds only a reference to the connection, which must therefore
 * outlive it.
 */
#pragma once

#include <optional>

#include "ports/pointer_location.h"
#include "adapters/x11/x11_connection.h"

namespace vornik {

class X11PointerLocation final : public PointerLocation {
  public:
    explicit X11PointerLocation(X11Connection& connection) : connection_(connection) {}

    std::optional<Point> current() override;

  private:
    X11Connection& connection_;
};

}  // namespace vornik
