#pragma once

#include "ports/input_permission.h"
#include "adapters/win/win_event_sink.h"

namespace vornik {

// Windows asks no permission for SendInput, so there is nothing to wait for, prompt or open.
// It drops input, though, while the window in front runs at a higher integrity level than the
// helper (an administrator's program, a UAC prompt); the sink's last SendInput says whether
// that happened.
class WinInputPermission final : public InputPermission {
  public:
    explicit WinInputPermission(const WinEventSink& sink) : sink_(sink) {}

    bool isGranted() override { return true; }
    void requestPrompt() override {}
    void openSettings() override {}
    bool hasSettings() override { return false; }
    std::optional<InputBlock> inputBlocked() override {
        if (!sink_.lastInputBlocked()) return std::nullopt;
        return InputBlock::ElevatedWindow;
    }

  private:
    const WinEventSink& sink_;
};

}  // namespace vornik
