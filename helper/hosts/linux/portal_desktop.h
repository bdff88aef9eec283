/*
 * Groups the adapters that control a Wayland desktop through its portal and hands them out by
 * their interfaces. The sink, displays, pointer and permission are all built on one shared
 * session, while window levels and markers take nothing from it.
 */
#pragma once

#include <QDBusConnection>

#include <string>

#include "hosts/desktop.h"
#include "adapters/qt/qt_display_markers.h"
#include "adapters/portal/portal_displays.h"
#include "adapters/portal/portal_event_sink.h"
#include "adapters/portal/portal_input_permission.h"
#include "adapters/portal/portal_pointer_location.h"
#include "adapters/portal/portal_session.h"
#include "adapters/qt/qt_window_levels.h"

namespace vornik {

// The portal adapters of a Wayland desktop, on the session bus: one remote-desktop session
// at a time, started by the permission step.
class PortalDesktop final : public Desktop {
  public:
    explicit PortalDesktop(QDBusConnection bus);

    EventSink& sink() override { return sink_; }
    Displays& displays() override { return displays_; }
    DisplayMarkers& displayMarkers() override { return markers_; }
    PointerLocation& pointer() override { return pointer_; }
    InputPermission& inputPermission() override { return permission_; }
    WindowLevels& windowLevels() override { return windowLevels_; }
    // Replaces the default "linux", so that this kind of desktop can be told from the X11 one.
    std::string systemName() const override { return "linux-wayland"; }

  private:
    // Has to stay above the four adapters that receive it: members are built in this order and
    // destroyed in reverse, so the session is there before them and goes after them.
    PortalSession session_;
    PortalEventSink sink_;
    PortalDisplays displays_;
    PortalPointerLocation pointer_;
    PortalInputPermission permission_;
    QtWindowLevels windowLevels_;
    NoDisplayMarkers markers_;
};

}  // namespace vornik
