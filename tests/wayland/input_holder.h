#pragma once

#include "ports/geometry.h"

namespace vornik::test {

inline constexpr const char* holdInputOption = "--hold-input";
inline constexpr const char* heldKey = "KeyB";
inline constexpr Point heldButtonAt{500, 500};

// The test binary's second life: a portal client that, once allowed, presses a key and the
// left button when a line comes on its input, and holds them until it is killed.
int holdInput();

}  // namespace vornik::test
