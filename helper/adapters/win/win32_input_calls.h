/*
 * Passes each input request straight to the Windows API and keeps nothing between calls.
 */
#pragma once

#include "adapters/win/send_input_calls.h"

namespace vornik {

class Win32InputCalls final : public SendInputCalls {
  public:
    unsigned int send(std::span<const INPUT> inputs) override;
    VirtualDesktop virtualDesktop() override;
    WORD virtualKeyOf(unsigned int scanCode) override;
};

}  // namespace vornik
