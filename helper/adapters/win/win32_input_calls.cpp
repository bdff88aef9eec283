/*
 * Forwards to SendInput, GetSystemMetrics and MapVirtualKeyW and keeps no state, so each answer
 * reflects the system at the time of the call.
 */
#include "adapters/win/win32_input_calls.h"

namespace vornik {

unsigned int Win32InputCalls::send(std::span<const INPUT> inputs) {
    if (inputs.empty()) return 0;
    // SendInput takes a mutable array but does not change it.
    return ::SendInput(static_cast<UINT>(inputs.size()), const_cast<INPUT*>(inputs.data()),
                       sizeof(INPUT));
}

VirtualDesktop Win32InputCalls::virtualDesktop() {
    return {::GetSystemMetrics(SM_XVIRTUALSCREEN), ::GetSystemMetrics(SM_YVIRTUALSCREEN),
            ::GetSystemMetrics(SM_CXVIRTUALSCREEN), ::GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

WORD Win32InputCalls::virtualKeyOf(unsigned int scanCode) {
    // The EX mapping tells left and right modifier keys apart and gives 0 for a scan code it can't
    // translate.
    return static_cast<WORD>(::MapVirtualKeyW(scanCode, MAPVK_VSC_TO_VK_EX));
}

}  // namespace vornik
