#pragma once

#include "platform/trust.h"
#include "platform/win/win_event_sink.h"

namespace vornik {

// Windows asks no permission for SendInput, but drops input aimed at windows that run at a
// higher integrity level than the helper (an administrator's program, a UAC prompt). Input
// counts as not allowed while the last of it was dropped; nothing can be prompted or opened.
class WinTrust final : public Trust {
  public:
    explicit WinTrust(const WinEventSink& sink) : sink_(sink) {}

    bool isTrusted() override { return !sink_.lastInputBlocked(); }
    void requestPrompt() override {}
    void openSettings() override {}

  private:
    const WinEventSink& sink_;
};

}  // namespace vornik
