#pragma once

#include "ports/window_levels.h"

namespace vornik {

// The helper's own windows through AppKit: the floating level (3) while control is active, the
// normal level (0) otherwise; Qt's stays-on-top flag would give a higher level than that. Only
// the windows of the helper's top-level widgets change: Qt's popups, menus and tooltips keep
// the higher levels Qt gives them. Needs a QApplication.
class MacWindowLevels final : public WindowLevels {
  public:
    void setLevel(WindowLevel level) override;
    // Activates the application and brings its shown windows forward, and, while another
    // application is active, asks for the person's attention as well: macOS 14 and later may
    // refuse the activation.
    void activate() override;
};

}  // namespace vornik
