/*
 * Owns what it takes to control an X11 desktop: the connection, the XTest requests on it, an
 * optional wrapper that reports to the guardian, and the adapters the controller asks for. The
 * sink works on the wrapper when there is one and on the plain requests otherwise. Displays,
 * pointer and permission are built on the same connection.
 */
#pragma once

#include <memory>

#include "hosts/desktop.h"
#include "adapters/qt/qt_display_markers.h"
#include "adapters/qt/qt_window_levels.h"
#include "adapters/x11/guardian_reporting_xtest_requests.h"
#include "adapters/x11/x11_connection.h"
#include "adapters/x11/x11_displays.h"
#include "adapters/x11/x11_event_sink.h"
#include "adapters/x11/x11_input_permission.h"
#include "adapters/x11/x11_pointer_location.h"
#include "adapters/x11/xlib_xtest_requests.h"

namespace vornik {

// The X11 adapters of one desktop, on one connection. With a guardian, every press and
// release is also told to it.
class X11Desktop final : public Desktop {
  public:
    // Takes over the connection, which must not be null because the initialisers dereference it; a
    // negative `guardianFd` stands for no guardian.
    X11Desktop(std::unique_ptr<X11Connection> connection, int guardianFd);

    EventSink& sink() override { return sink_; }
    Displays& displays() override { return displays_; }
    DisplayMarkers& displayMarkers() override { return markers_; }
    PointerLocation& pointer() override { return pointer_; }
    InputPermission& inputPermission() override { return permission_; }
    WindowLevels& windowLevels() override { return windowLevels_; }

  private:
    // Must come first: the members below are built from it and, destroyed in reverse order, are
    // gone before it closes.
    std::unique_ptr<X11Connection> connection_;
    XlibXTestRequests xlibRequests_;
    // Null without a guardian. It wraps xlibRequests_ and is picked for sink_, so it stays between
    // the two.
    std::unique_ptr<GuardianReportingXTestRequests> reportingRequests_;
    X11EventSink sink_;
    X11Displays displays_;
    X11PointerLocation pointer_;
    X11InputPermission permission_;
    QtWindowLevels windowLevels_;
    QtDisplayMarkers markers_;
};

}  // namespace vornik
