#pragma once

#include "ports/windows.h"

namespace vornik {

// The application's top-level windows, widget windows included. Needs a QGuiApplication;
// widgets are reached when it is a QApplication.
class QtWindows final : public Windows {
  public:
    void setLevel(WindowLevel level) override;
    void activate() override;
};

}  // namespace vornik
