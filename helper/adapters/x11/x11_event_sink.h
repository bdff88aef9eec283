#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>

#include "core/input/wheel_clicks.h"
#include "ports/event_sink.h"
#include "adapters/x11/lent_keycodes.h"
#include "adapters/x11/xtest_requests.h"

namespace vornik {

// Replays events through XTest. Wheel amounts are pixels; X only knows wheel clicks, so the
// pixels are gathered per axis and every full click's worth becomes one click. A character is
// typed on a spare keycode lent to its keysym, whatever the layout; the keycodes are given
// back when control ends, and at the latest when the sink goes.
class X11EventSink final : public EventSink {
  public:
    explicit X11EventSink(XTestRequests& xtest);

    bool post(const SyntheticEvent& event) override;
    void restoreTyping() override { lent_.giveBack(); }

  private:
    bool move(const SyntheticEvent& event);
    bool click(const SyntheticEvent& event, bool press);
    bool scroll(const SyntheticEvent& event);
    bool key(const SyntheticEvent& event, bool press);
    bool type(std::u32string_view text);
    bool clickWheel(unsigned int button, std::int64_t clicks);
    void waitBeforeRemapping() const;

    XTestRequests& xtest_;
    WheelClicks verticalWheel_;
    WheelClicks horizontalWheel_;
    LentKeycodes lent_;
    std::chrono::steady_clock::time_point lastTyped_;
};

}  // namespace vornik
