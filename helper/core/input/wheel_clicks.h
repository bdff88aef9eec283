#pragma once

#include <cstdint>

namespace vornik {

// The scroll distance, in pixels, that one wheel click (a Windows notch) stands for, on every
// system, so a technician's scroll goes as far on each.
inline constexpr std::int64_t pixelsPerWheelClick = 53;

// Scroll pixels of one axis gathered into whole wheel clicks for systems that scroll by clicks.
class WheelClicks {
  public:
    // Whole clicks in the pixels gathered so far, at most 100 either way: a wild amount must not
    // scroll a document to its end. The rest stays pending with its sign, so pixels scrolled
    // back cancel pixels still pending the other way; what lies beyond the cap is dropped.
    std::int64_t take(std::int32_t pixels);

  private:
    std::int64_t pending_ = 0;
};

}  // namespace vornik
