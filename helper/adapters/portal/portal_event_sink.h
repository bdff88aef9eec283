#pragma once

#include <optional>
#include <string_view>

#include "ports/event_sink.h"
#include "adapters/portal/remote_desktop_calls.h"

namespace vornik {

// Replays events through the remote-desktop portal. Positions become absolute motion on
// the shared stream that holds them; buttons and keys are sent as evdev codes, typed
// characters as keysyms, which the desktop types whatever its layout.
class PortalEventSink final : public EventSink {
  public:
    explicit PortalEventSink(RemoteDesktopCalls& calls) : calls_(calls) {}

    bool post(const SyntheticEvent& event) override;

  private:
    bool move(Point position);
    bool click(const SyntheticEvent& event, bool press);
    bool scroll(const SyntheticEvent& event);
    bool key(KeyId key, bool press);
    bool type(std::u32string_view text);

    RemoteDesktopCalls& calls_;
};

}  // namespace vornik
