#pragma once

#include <functional>
#include <string>
#include <utility>

#include "app/desktop.h"
#include "platform/mac/mac_displays.h"
#include "platform/mac/mac_event_sink.h"
#include "platform/mac/mac_pointer_location.h"
#include "platform/mac/mac_trust.h"

namespace vornik {

// The macOS adapters of the desktop; `openUrl` opens the Accessibility settings. Window levels
// and activation need nothing of the Mac's own: main's QtWindows sets Qt::WindowStaysOnTopHint
// while control is active, which Qt's Cocoa platform turns into a level above normal windows,
// and clears it for the normal level.
class MacDesktop final : public Desktop {
  public:
    explicit MacDesktop(std::function<void(const std::string& url)> openUrl)
        : trust_(std::move(openUrl)) {}

    EventSink& sink() override { return sink_; }
    Displays& displays() override { return displays_; }
    PointerLocation& pointer() override { return pointer_; }
    Trust& trust() override { return trust_; }

  private:
    MacEventSink sink_;
    MacDisplays displays_;
    MacPointerLocation pointer_;
    MacTrust trust_;
};

}  // namespace vornik
