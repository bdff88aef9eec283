#pragma once

#include <memory>
#include <vector>

#include "ports/display_markers.h"

class QWidget;

namespace vornik {

// Each marker as a frameless window of its own that stays on top, takes no focus and lets
// the pointer through. Needs a QApplication. Qt's window positions are global display
// coordinates where the platform lets a program place its windows (X11, Windows, macOS).
class QtDisplayMarkers final : public DisplayMarkers {
  public:
    QtDisplayMarkers();
    ~QtDisplayMarkers() override;
    QtDisplayMarkers(const QtDisplayMarkers&) = delete;
    QtDisplayMarkers& operator=(const QtDisplayMarkers&) = delete;

    bool canShow() const override { return true; }
    void show(const std::vector<DisplayMarker>& markers) override;
    void hide() override;

  private:
    std::vector<std::unique_ptr<QWidget>> windows_;
};

// For a desktop that places windows where it likes (Wayland): a marker there could stand on
// another display than its own, so none is shown and the shared display stays unknown.
class NoDisplayMarkers final : public DisplayMarkers {
  public:
    bool canShow() const override { return false; }
    void show(const std::vector<DisplayMarker>&) override {}
    void hide() override {}
};

}  // namespace vornik
