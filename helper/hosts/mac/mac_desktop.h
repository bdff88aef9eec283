/*
 * Holds the macOS adapters by value and hands them out by their interfaces, so the references last
 * as long as the desktop. Only the permission adapter is given something from outside; the others
 * are default-built and are not connected to each other here.
 */
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "hosts/desktop.h"
#include "adapters/qt/qt_display_markers.h"
#include "adapters/mac/mac_displays.h"
#include "adapters/mac/mac_event_sink.h"
#include "adapters/mac/mac_input_permission.h"
#include "adapters/mac/mac_pointer_location.h"
#include "adapters/mac/mac_window_levels.h"

namespace vornik {

// The macOS adapters of the desktop; `openUrl` opens the Accessibility settings.
class MacDesktop final : public Desktop {
  public:
    // Taken as a function so that the host decides how a URL is opened; MacHost passes one that
    // uses Qt.
    explicit MacDesktop(std::function<void(const std::string& url)> openUrl)
        : permission_(std::move(openUrl)) {}

    // systemName is not overridden, so the base class answers with the system's own name, "macos".
    EventSink& sink() override { return sink_; }
    Displays& displays() override { return displays_; }
    DisplayMarkers& displayMarkers() override { return markers_; }
    PointerLocation& pointer() override { return pointer_; }
    InputPermission& inputPermission() override { return permission_; }
    WindowLevels& windowLevels() override { return windowLevels_; }

  private:
    MacEventSink sink_;
    MacDisplays displays_;
    MacPointerLocation pointer_;
    MacInputPermission permission_;
    MacWindowLevels windowLevels_;
    QtDisplayMarkers markers_;
};

}  // namespace vornik
