#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "core/input/wheel_clicks.h"
#include "ports/event_sink.h"
#include "adapters/win/send_input_calls.h"

namespace vornik {

// Replays events through SendInput: pointer positions as absolute coordinates over the
// virtual desktop, keys by scan code. Wheel amounts are pixels; Windows applications expect
// whole WHEEL_DELTA notches, so the pixels are gathered per axis and every full notch's worth
// is sent. Text goes as UTF-16 code units, which Windows types whatever the layout.
class WinEventSink final : public EventSink {
  public:
    explicit WinEventSink(SendInputCalls& calls) : calls_(calls) {}

    bool post(const SyntheticEvent& event) override;

    // Whether the last SendInput inserted fewer events than it was given: Windows drops input
    // aimed at windows of a higher integrity level (UIPI) or at another desktop.
    bool lastInputBlocked() const { return blocked_; }

  private:
    bool pointer(const SyntheticEvent& event, DWORD buttonFlags, DWORD mouseData);
    bool button(const SyntheticEvent& event, bool press);
    bool scroll(const SyntheticEvent& event);
    bool key(KeyId key, bool press);
    bool type(std::u32string_view text);
    bool send(std::span<const INPUT> inputs);

    SendInputCalls& calls_;
    WheelClicks verticalWheel_;
    WheelClicks horizontalWheel_;
    bool blocked_ = false;
};

}  // namespace vornik
