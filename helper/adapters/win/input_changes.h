#pragma once

#include <windows.h>

#include <cstdint>
#include <span>
#include <vector>

#include "core/input/guarded_input.h"
#include "adapters/win/send_input_calls.h"

namespace vornik {

// The guardian's codes of the mouse buttons; keys go by scan code with its 0xE0 prefix.
struct WinButton {
    enum : std::uint16_t { Left = 1, Right, Middle, Back, Forward };
};

// The presses and releases that the inputs make, in their order.
std::vector<HeldChange> changesOf(std::span<const INPUT> inputs);

// The inputs that let go of all that `held` holds: keys first, then buttons.
std::vector<INPUT> releasesOf(const GuardedInput& held, SendInputCalls& calls);

}  // namespace vornik
