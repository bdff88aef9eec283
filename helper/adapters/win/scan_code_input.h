#pragma once

#include <windows.h>

#include <cstdint>

#include "adapters/win/send_input_calls.h"

namespace vornik {

// A key going down or up, named by its set-1 scan code (0xE0 in the high byte for extended
// keys). Windows ignores the virtual key of a scan-code input; wine drops the input without
// one, so it is set too.
inline INPUT scanCodeInput(std::uint16_t scanCode, bool press, SendInputCalls& calls) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wScan = static_cast<WORD>(scanCode & 0xFF);
    input.ki.dwFlags = KEYEVENTF_SCANCODE;
    if ((scanCode >> 8) == 0xE0) input.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
    if (!press) input.ki.dwFlags |= KEYEVENTF_KEYUP;
    input.ki.wVk = calls.virtualKeyOf(scanCode);
    return input;
}

}  // namespace vornik
