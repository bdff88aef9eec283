/*
 * Reports whatever display list and main bounds the test has set, both empty at first.
 */
#pragma once

#include <vector>

#include "ports/displays.h"

namespace vornik {

class FakeDisplays final : public Displays {
  public:
    std::vector<DisplayInfo> activeDisplays() override { return list; }
    Rect mainDisplayBounds() override { return main; }

    std::vector<DisplayInfo> list;
    Rect main;
};

}  // namespace vornik
