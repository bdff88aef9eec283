#pragma once

#include <cstdint>
#include <vector>

#include "ports/geometry.h"

namespace vornik {

// One monitor the user shared: its PipeWire node and where it lies, in logical pixels.
struct PortalStream {
    std::uint32_t node = 0;
    Rect bounds;
    friend bool operator==(const PortalStream&, const PortalStream&) = default;
};

using PortalStreams = std::vector<PortalStream>;

}  // namespace vornik
