#pragma once

#include <QDBusConnection>

#include <optional>
#include <string>

#include "app/desktop.h"
#include "platform/portal/portal_displays.h"
#include "platform/portal/portal_event_sink.h"
#include "platform/portal/portal_session.h"
#include "platform/portal/portal_trust.h"
#include "platform/qt/qt_windows.h"

namespace vornik {

// Wayland has no global pointer query; the helper then sends no pointer reports.
class NoPointerLocation final : public PointerLocation {
  public:
    std::optional<Point> current() override { return std::nullopt; }
};

// The portal adapters of a Wayland desktop, on the session bus: one remote-desktop session
// at a time, started by the permission step.
class PortalDesktop final : public Desktop {
  public:
    explicit PortalDesktop(QDBusConnection bus);

    EventSink& sink() override { return sink_; }
    Displays& displays() override { return displays_; }
    PointerLocation& pointer() override { return pointer_; }
    Trust& trust() override { return trust_; }
    Windows& windows() override { return windows_; }
    std::string systemName() const override { return "linux-wayland"; }

  private:
    PortalSession session_;
    PortalEventSink sink_;
    PortalDisplays displays_;
    NoPointerLocation pointer_;
    PortalTrust trust_;
    QtWindows windows_;
};

}  // namespace vornik
