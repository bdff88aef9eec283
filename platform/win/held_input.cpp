/*
 * Works out which keys and mouse buttons a run of Windows INPUT records leaves held, and builds
 * the records that release them. changesOf() extracts the presses and releases, encode() and
 * decode() carry one change as four bytes, and apply() updates the held sets that releases()
 * reads. Changes must be applied in the order of the inputs, or a key already let go could stay
 * marked as held.
 */
#include "platform/win/held_input.h"

#include "platform/win/scan_code_input.h"

namespace vornik {
namespace {

struct ButtonFlags {
    HeldChange::Button button;
    DWORD down;
    DWORD up;
    DWORD data;  // the X button, for the two that share flags
};

constexpr std::array<ButtonFlags, 5> buttonFlags{{
    {HeldChange::Left, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, 0},
    {HeldChange::Right, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP, 0},
    {HeldChange::Middle, MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP, 0},
    {HeldChange::Back, MOUSEEVENTF_XDOWN, MOUSEEVENTF_XUP, XBUTTON1},
    {HeldChange::Forward, MOUSEEVENTF_XDOWN, MOUSEEVENTF_XUP, XBUTTON2},
}};

}  // namespace

// The code goes low byte first: 0xE01D is written as 1D, E0.
std::array<std::uint8_t, HeldChange::size> HeldChange::encode() const {
    return {static_cast<std::uint8_t>(kind), static_cast<std::uint8_t>(press ? 1 : 0),
            static_cast<std::uint8_t>(code & 0xff), static_cast<std::uint8_t>(code >> 8)};
}

// The pointer must lead to at least four bytes. An unknown kind, or a press byte other than 0 or
// 1, gives no change.
std::optional<HeldChange> HeldChange::decode(const std::uint8_t* bytes) {
    const auto kind = static_cast<Kind>(bytes[0]);
    if (kind != Kind::Key && kind != Kind::Button) return std::nullopt;
    if (bytes[1] > 1) return std::nullopt;
    return HeldChange{kind, bytes[1] == 1, static_cast<std::uint16_t>(bytes[2] | (bytes[3] << 8))};
}

std::vector<HeldChange> changesOf(std::span<const INPUT> inputs) {
    std::vector<HeldChange> changes;
    for (const INPUT& input : inputs) {
        if (input.type == INPUT_KEYBOARD && (input.ki.dwFlags & KEYEVENTF_SCANCODE) != 0) {
            const bool extended = (input.ki.dwFlags & KEYEVENTF_EXTENDEDKEY) != 0;
            // The E0 prefix keeps twin keys apart: right Ctrl becomes 0xE01D, left Ctrl 0x001D.
            const auto scan =
                static_cast<std::uint16_t>((input.ki.wScan & 0xFF) | (extended ? 0xE000 : 0));
            const bool press = (input.ki.dwFlags & KEYEVENTF_KEYUP) == 0;
            changes.push_back({HeldChange::Kind::Key, press, scan});
        } else if (input.type == INPUT_MOUSE) {
            for (const ButtonFlags& b : buttonFlags) {
                // Back and Forward share their flags, so only mouseData tells them apart; the
                // other buttons skip this test.
                if (b.data != 0 && input.mi.mouseData != b.data) continue;
                // One record may carry several button flags, so each row checks both of its own.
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

// Pressing a held key again, or releasing one that is not held, changes nothing.
void HeldInput::apply(const HeldChange& change) {
    std::set<std::uint16_t>& held = change.kind == HeldChange::Kind::Key ? keys : buttons;
    if (change.press) {
        held.insert(change.code);
    } else {
        held.erase(change.code);
    }
}

// Keys come first, in ascending code order, then buttons in table order. The sets stay as they are
// until the releases are applied.
std::vector<INPUT> HeldInput::releases(SendInputCalls& calls) const {
    std::vector<INPUT> inputs;
    for (std::uint16_t key : keys) inputs.push_back(scanCodeInput(key, false, calls));
    for (const ButtonFlags& b : buttonFlags) {
        if (!buttons.contains(b.button)) continue;
        INPUT input{};
        input.type = INPUT_MOUSE;
        input.mi.dwFlags = b.up;
        input.mi.mouseData = b.data;
        inputs.push_back(input);
    }
    return inputs;
}

}  // namespace vornik
