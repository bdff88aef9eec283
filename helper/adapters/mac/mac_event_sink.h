#pragma once

#include <CoreGraphics/CoreGraphics.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "ports/event_sink.h"
#include "adapters/mac/cf_owner.h"

namespace vornik {

// Posts events at the HID tap, from one source with the HID system's state, so that they look
// like the hardware's. Without a source the events still go out, with none. The middle, back
// and forward buttons get CoreGraphics' numbers; a drag without a number of its own carries the
// number of the first such button still held.
class MacEventSink final : public EventSink {
  public:
    MacEventSink();

    bool post(const SyntheticEvent& event) override;

  private:
    CFOwner<CGEventRef> create(const SyntheticEvent& event);
    CFOwner<CGEventRef> createMouse(const SyntheticEvent& event);
    // CoreGraphics' number for a middle, back or forward event; nothing for one it has no
    // button for.
    std::optional<std::int64_t> otherButtonNumber(const SyntheticEvent& event) const;
    void noteOtherButton(EventType type, std::int64_t number);

    CFOwner<CGEventSourceRef> source_;
    std::vector<std::int64_t> heldOtherButtons_;  // in the order they went down
};

}  // namespace vornik
