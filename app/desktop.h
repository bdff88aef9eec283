#pragma once

#include <memory>
#include <string>

#include "platform/displays.h"
#include "platform/event_sink.h"
#include "platform/pointer_location.h"
#include "platform/trust.h"
#include "platform/windows.h"

namespace vornik {

// One desktop's adapters, as the controller uses them.
class Desktop {
  public:
    virtual ~Desktop() = default;
    virtual EventSink& sink() = 0;
    virtual Displays& displays() = 0;
    virtual PointerLocation& pointer() = 0;
    virtual Trust& trust() = 0;
    virtual Windows& windows() = 0;
};

// The platform the program was built for. The build compiles one definition of it and of the
// functions below: x11_desktop.cpp, or mac_desktop.cpp on Apple.
class Platform {
  public:
    virtual ~Platform() = default;
    // Before the QApplication exists; false once it has said why the helper cannot run here.
    virtual bool prepareApplication() = 0;
    // Once the QApplication exists; nullptr once it has said why the helper cannot run here.
    virtual std::unique_ptr<Desktop> openDesktop() = 0;
};

// The platform as the service knows it: "linux" or "macos".
std::string platformName();

// The helper's version as this platform records it; "dev" when it records none.
std::string platformVersion();

// Call before any thread starts: a platform may fork a process of its own.
std::unique_ptr<Platform> startPlatform();

}  // namespace vornik
