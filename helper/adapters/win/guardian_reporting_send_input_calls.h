#pragma once

#include "adapters/win/send_input_calls.h"

namespace vornik {

// Passes every call on and tells the guardian behind `pipe` what was pressed and released, so
// that it can let go of them should this process die.
class GuardianReportingSendInputCalls final : public SendInputCalls {
  public:
    GuardianReportingSendInputCalls(SendInputCalls& calls, HANDLE pipe)
        : calls_(calls), pipe_(pipe) {}

    unsigned int send(std::span<const INPUT> inputs) override;
    VirtualDesktop virtualDesktop() override { return calls_.virtualDesktop(); }
    WORD virtualKeyOf(unsigned int scanCode) override { return calls_.virtualKeyOf(scanCode); }

  private:
    SendInputCalls& calls_;
    HANDLE pipe_;
};

}  // namespace vornik
