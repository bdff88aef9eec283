#pragma once

#include <CoreGraphics/CoreGraphics.h>

#include "platform/event_sink.h"
#include "platform/mac/cf_owner.h"

namespace vornik {

// Posts events at the HID tap, from one source with the HID system's state, so that they look
// like the hardware's. Without a source the events still go out, with none.
class MacEventSink final : public EventSink {
  public:
    MacEventSink();

    bool post(const SyntheticEvent& event) override;

  private:
    CFOwner<CGEventRef> create(const SyntheticEvent& event) const;
    CFOwner<CGEventRef> createMouse(const SyntheticEvent& event) const;

    CFOwner<CGEventSourceRef> source_;
};

}  // namespace vornik
