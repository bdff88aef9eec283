/*
 * Owns the Windows input calls, an optional wrapper that reports to the guardian, and the adapters
 * the controller asks for. The sink works on the wrapper when there is one and on the plain calls
 * otherwise, and the permission adapter is built on that same sink. Displays, pointer, window
 * levels and markers are default-built and stand apart from this chain.
 */
#pragma once

#include <memory>

#include "hosts/desktop.h"
#include "adapters/qt/qt_display_markers.h"
#include "adapters/qt/qt_window_levels.h"
#include "adapters/win/guardian_reporting_send_input_calls.h"
#include "adapters/win/win32_input_calls.h"
#include "adapters/win/win_displays.h"
#include "adapters/win/win_event_sink.h"
#include "adapters/win/win_input_permission.h"
#include "adapters/win/win_pointer_location.h"

namespace vornik {

// The Windows adapters of the desktop. With a guardian, every press and release is also told
// to it through `guardianPipe`.
class WinDesktop final : public Desktop {
  public:
    // A null `guardianPipe` is allowed and stands for no guardian.
    explicit WinDesktop(HANDLE guardianPipe);

    EventSink& sink() override { return sink_; }
    Displays& displays() override { return displays_; }
    DisplayMarkers& displayMarkers() override { return markers_; }
    PointerLocation& pointer() override { return pointer_; }
    InputPermission& inputPermission() override { return permission_; }
    WindowLevels& windowLevels() override { return windowLevels_; }

  private:
    // The calls, the wrapper, the sink and the permission must keep this order: each is built from
    // what stands above it, and destruction in reverse removes the users first.
    Win32InputCalls win32Calls_;
    // Null without a guardian; the constructor tests it to choose what sink_ works on.
    std::unique_ptr<GuardianReportingSendInputCalls> reportingCalls_;
    WinEventSink sink_;
    WinDisplays displays_;
    WinPointerLocation pointer_;
    WinInputPermission permission_;
    QtWindowLevels windowLevels_;
    QtDisplayMarkers markers_;
};

}  // namespace vornik
