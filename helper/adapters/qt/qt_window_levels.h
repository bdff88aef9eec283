#pragma once

#include "ports/window_levels.h"

namespace vornik {

// The application's top-level windows, widget windows included. Needs a QGuiApplication;
// widgets are reached when it is a QApplication.
class QtWindowLevels final : public WindowLevels {
  public:
    void setLevel(WindowLevel level) override;
    void activate() override;
};

}  // namespace vornik
