#pragma once

#include <memory>
#include <string>

#include "ports/display_markers.h"
#include "ports/displays.h"
#include "ports/event_sink.h"
#include "ports/input_permission.h"
#include "ports/pointer_location.h"
#include "ports/window_levels.h"

namespace vornik {

// One kind of desktop of this system and the adapters the controller uses on it. The desktop
// owns them, so it outlives the controller it is given to. Main thread only.
class Desktop {
  public:
    virtual ~Desktop() = default;
    virtual EventSink& sink() = 0;
    virtual Displays& displays() = 0;
    virtual DisplayMarkers& displayMarkers() = 0;
    virtual PointerLocation& pointer() = 0;
    virtual InputPermission& inputPermission() = 0;
    virtual WindowLevels& windowLevels() = 0;
    // The system named in "hello"; a system with two kinds of desktop tells which one this is.
    virtual std::string systemName() const;
};

// The system the program was built for, which opens its desktop. Each system defines it, and
// the functions below, in its <system>_host.cpp (linux_host.cpp, mac_host.cpp on Apple,
// win_host.cpp on Windows) and each kind of desktop it offers in a file of its own
// (x11_desktop and portal_desktop; mac_desktop; win_desktop); the build compiles one system's.
// The host lives as long as the program, and with it what must outlast every desktop, such as
// the guardian of held input.
class Host {
  public:
    virtual ~Host() = default;
    // Before the QApplication exists; false once it has said why the helper cannot run here.
    virtual bool prepareApplication() = 0;
    // Once the QApplication exists; nullptr once it has said why the helper cannot run here.
    virtual std::unique_ptr<Desktop> openDesktop() = 0;
};

// The system as the service knows it, named in "hello": "linux", "macos" or "windows".
std::string systemName();

// The helper's version as this system records it; "dev" when it records none.
std::string recordedVersion();

// Call before any thread starts: a host may fork a process of its own.
std::unique_ptr<Host> startHost();

inline std::string Desktop::systemName() const {
    return vornik::systemName();
}

}  // namespace vornik
