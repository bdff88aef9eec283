/*
 * Translates between Win32 input records and the key and button codes the guardian tracks.
 * changesOf() reads presses and releases out of inputs about to be sent, and releasesOf() builds
 * the inputs that undo what is still held. Both go through the same button table, so a button
 * recorded from one flag is released with its matching one.
 */
#include "adapters/win/input_changes.h"

#include <array>

#include "adapters/win/scan_code_input.h"

namespace vornik {
namespace {

struct ButtonFlags {
    std::uint16_t button;
    DWORD down;
    DWORD up;
    DWORD data;  // the X button, for the two that share flags
};

// Back and Forward have the same flags and differ only in `data`, so flags alone cannot tell them
// apart.
constexpr std::array<ButtonFlags, 5> buttonFlags{{
    {WinButton::Left, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, 0},
    {WinButton::Right, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP, 0},
    {WinButton::Middle, MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP, 0},
    {WinButton::Back, MOUSEEVENTF_XDOWN, MOUSEEVENTF_XUP, XBUTTON1},
    {WinButton::Forward, MOUSEEVENTF_XDOWN, MOUSEEVENTF_XUP, XBUTTON2},
}};

}  // namespace

std::vector<HeldChange> changesOf(std::span<const INPUT> inputs) {
    std::vector<HeldChange> changes;
    for (const INPUT& input : inputs) {
        // Keyboard inputs that carry no scan code yield no change.
        if (input.type == INPUT_KEYBOARD && (input.ki.dwFlags & KEYEVENTF_SCANCODE) != 0) {
            const bool extended = (input.ki.dwFlags & KEYEVENTF_EXTENDEDKEY) != 0;
            // Puts the extended flag into the high byte: scan code 0x1D becomes 0xE01D when
            // extended and stays 0x1D otherwise. scanCodeInput() splits it again.
            const auto scan =
                static_cast<std::uint16_t>((input.ki.wScan & 0xFF) | (extended ? 0xE000 : 0));
            const bool press = (input.ki.dwFlags & KEYEVENTF_KEYUP) == 0;
            changes.push_back({HeldChange::Kind::Key, press, scan});
        } else if (input.type == INPUT_MOUSE) {
            // One mouse input can carry several flags, so the search goes on after a match.
            for (const ButtonFlags& b : buttonFlags) {
                // An X-button press with XBUTTON2 skips the Back row here and matches Forward.
                // Rows with data 0 ignore mouseData.
                if (b.data != 0 && input.mi.mouseData != b.data) continue;
                if ((input.mi.dwFlags & b.down) != 0) {
                    changes.push_back({HeldChange::Kind::Button, true, b.button});
                }
                if ((input.mi.dwFlags & b.up) != 0) {
                    changes.push_back({HeldChange::Kind::Button, false, b.button});
                }
            }
        }
    }
    return changes;
}

std::vector<INPUT> releasesOf(const GuardedInput& held, SendInputCalls& calls) {
    std::vector<INPUT> inputs;
    for (std::uint16_t key : held.keys) inputs.push_back(scanCodeInput(key, false, calls));
    for (const ButtonFlags& b : buttonFlags) {
        if (!held.buttons.contains(b.button)) continue;
        INPUT input{};
        input.type = INPUT_MOUSE;
        input.mi.dwFlags = b.up;
        input.mi.mouseData = b.data;
        inputs.push_back(input);
    }
    return inputs;
}

}  // namespace vornik
