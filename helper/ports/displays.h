#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "ports/geometry.h"

namespace vornik {

struct PixelSize {
    std::int64_t width = 0;
    std::int64_t height = 0;
    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

struct DisplayInfo {
    Rect bounds;                      // points, global display coordinates
    std::optional<PixelSize> pixels;  // the current mode's size, when it can be read
};

// The active displays of the system.
class Displays {
  public:
    static constexpr std::size_t maxDisplays = 16;

    virtual ~Displays() = default;
    // At most maxDisplays entries, in the platform's order; empty when the query fails.
    virtual std::vector<DisplayInfo> activeDisplays() = 0;
    virtual Rect mainDisplayBounds() = 0;
};

}  // namespace vornik
