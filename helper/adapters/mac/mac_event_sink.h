#pragma once

#include <CoreGraphics/CoreGraphics.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "ports/event_sink.h"
#include "adapters/mac/cf_owner.h"

namespace vornik {

// Posts events at the HID tap, from one source with the HID system's state, so that they look
// like the hardware's. Without a source the events still go out, with none. Modifier keys go
// out as flags-changed events, and every event carries the modifiers' CoreGraphics flags. The
// middle, back and forward buttons get CoreGraphics' numbers. Typed text goes as key events
// that carry their characters, which macOS types whatever the layout.
class MacEventSink final : public EventSink {
  public:
    MacEventSink();

    bool post(const SyntheticEvent& event) override;

    // What CoreGraphics makes of a mouse event: its type, and the button it names unless the
    // event is of the middle, back or forward button, which are named by their number.
    struct MouseShape {
        CGEventType type;
        CGMouseButton button;
        bool other;
    };

  private:
    bool type(std::u32string_view text);
    CFOwner<CGEventRef> create(const SyntheticEvent& event);
    CFOwner<CGEventRef> createKey(std::uint16_t code, bool press);
    CFOwner<CGEventRef> createMouse(const SyntheticEvent& event, const MouseShape& shape,
                                    std::optional<std::int64_t> otherNumber);
    std::int64_t dragNumber(PhysicalButton dragging) const;
    void noteOtherButton(bool press, std::int64_t number);

    CFOwner<CGEventSourceRef> source_;
    std::vector<std::int64_t> heldOtherButtons_;  // in the order they went down
};

}  // namespace vornik
