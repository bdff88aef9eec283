#pragma once

#include "platform/windows.h"

namespace vornik {

// The application's windows through AppKit: the floating level (3) while control is active,
// the normal level (0) otherwise. Qt's stays-on-top flag would give a higher level than that.
class MacWindows final : public Windows {
  public:
    void setLevel(WindowLevel level) override;
    void activate() override;
};

}  // namespace vornik
