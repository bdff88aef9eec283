#include "core/input/key_codes.h"

#include <algorithm>

namespace vornik {

// Mac codes are the virtual key codes of the key in the same place, evdev codes those of
// <linux/input-event-codes.h>, Windows scan codes those the key sends in scan code set 1.
const std::array<KeyRow, 113> keyRows{{
    // Letters
    {"KeyA", 0, 30, 0x1E},
    {"KeyB", 11, 48, 0x30},
    {"KeyC", 8, 46, 0x2E},
    {"KeyD", 2, 32, 0x20},
    {"KeyE", 14, 18, 0x12},
    {"KeyF", 3, 33, 0x21},
    {"KeyG", 5, 34, 0x22},
    {"KeyH", 4, 35, 0x23},
    {"KeyI", 34, 23, 0x17},
    {"KeyJ", 38, 36, 0x24},
    {"KeyK", 40, 37, 0x25},
    {"KeyL", 37, 38, 0x26},
    {"KeyM", 46, 50, 0x32},
    {"KeyN", 45, 49, 0x31},
    {"KeyO", 31, 24, 0x18},
    {"KeyP", 35, 25, 0x19},
    {"KeyQ", 12, 16, 0x10},
    {"KeyR", 15, 19, 0x13},
    {"KeyS", 1, 31, 0x1F},
    {"KeyT", 17, 20, 0x14},
    {"KeyU", 32, 22, 0x16},
    {"KeyV", 9, 47, 0x2F},
    {"KeyW", 13, 17, 0x11},
    {"KeyX", 7, 45, 0x2D},
    {"KeyY", 16, 21, 0x15},
    {"KeyZ", 6, 44, 0x2C},
    // Digits of the main block
    {"Digit0", 29, 11, 0x0B},
    {"Digit1", 18, 2, 0x02},
    {"Digit2", 19, 3, 0x03},
    {"Digit3", 20, 4, 0x04},
    {"Digit4", 21, 5, 0x05},
    {"Digit5", 23, 6, 0x06},
    {"Digit6", 22, 7, 0x07},
    {"Digit7", 26, 8, 0x08},
    {"Digit8", 28, 9, 0x09},
    {"Digit9", 25, 10, 0x0A},
    // Punctuation
    {"Backquote", 50, 41, 0x29},
    {"Minus", 27, 12, 0x0C},
    {"Equal", 24, 13, 0x0D},
    {"BracketLeft", 33, 26, 0x1A},
    {"BracketRight", 30, 27, 0x1B},
    {"Backslash", 42, 43, 0x2B},
    {"Semicolon", 41, 39, 0x27},
    {"Quote", 39, 40, 0x28},
    {"Comma", 43, 51, 0x33},
    {"Period", 47, 52, 0x34},
    {"Slash", 44, 53, 0x35},
    {"IntlBackslash", 10, 86, 0x56},
    // Editing and navigation
    {"Enter", 36, 28, 0x1C},
    {"Tab", 48, 15, 0x0F},
    {"Space", 49, 57, 0x39},
    {"Backspace", 51, 14, 0x0E},
    {"Escape", 53, 1, 0x01},
    {"Delete", 117, 111, 0xE053},
    {"Insert", 114, 110, 0xE052},
    // A Mac has no such key: macOS reads a PC keyboard's Print Screen as F13.
    {"PrintScreen", 105, 99, 0xE037},
    {"Home", 115, 102, 0xE047},
    {"End", 119, 107, 0xE04F},
    {"PageUp", 116, 104, 0xE049},
    {"PageDown", 121, 109, 0xE051},
    {"ArrowLeft", 123, 105, 0xE04B},
    {"ArrowRight", 124, 106, 0xE04D},
    {"ArrowDown", 125, 108, 0xE050},
    {"ArrowUp", 126, 103, 0xE048},
    // Modifiers and lock; both names of each command key share one key
    {"ShiftLeft", 56, 42, 0x2A, Modifier::Shift},
    {"ShiftRight", 60, 54, 0x36, Modifier::Shift},
    {"ControlLeft", 59, 29, 0x1D, Modifier::Control},
    {"ControlRight", 62, 97, 0xE01D, Modifier::Control},
    {"AltLeft", 58, 56, 0x38, Modifier::Alt},
    {"AltRight", 61, 100, 0xE038, Modifier::Alt},
    {"MetaLeft", 55, 125, 0xE05B, Modifier::Meta},
    {"MetaRight", 54, 126, 0xE05C, Modifier::Meta},
    {"OSLeft", 55, 125, 0xE05B, Modifier::Meta},
    {"OSRight", 54, 126, 0xE05C, Modifier::Meta},
    {"CapsLock", 57, 58, 0x3A},
    // Function keys
    {"F1", 122, 59, 0x3B},
    {"F2", 120, 60, 0x3C},
    {"F3", 99, 61, 0x3D},
    {"F4", 118, 62, 0x3E},
    {"F5", 96, 63, 0x3F},
    {"F6", 97, 64, 0x40},
    {"F7", 98, 65, 0x41},
    {"F8", 100, 66, 0x42},
    {"F9", 101, 67, 0x43},
    {"F10", 109, 68, 0x44},
    {"F11", 103, 87, 0x57},
    {"F12", 111, 88, 0x58},
    {"F13", 105, 183, 0x64},
    {"F14", 107, 184, 0x65},
    {"F15", 113, 185, 0x66},
    {"F16", 106, 186, 0x67},
    {"F17", 64, 187, 0x68},
    {"F18", 79, 188, 0x69},
    {"F19", 80, 189, 0x6A},
    {"F20", 90, 190, 0x6B},
    // Numeric keypad
    {"Numpad0", 82, 82, 0x52},
    {"Numpad1", 83, 79, 0x4F},
    {"Numpad2", 84, 80, 0x50},
    {"Numpad3", 85, 81, 0x51},
    {"Numpad4", 86, 75, 0x4B},
    {"Numpad5", 87, 76, 0x4C},
    {"Numpad6", 88, 77, 0x4D},
    {"Numpad7", 89, 71, 0x47},
    {"Numpad8", 91, 72, 0x48},
    {"Numpad9", 92, 73, 0x49},
    {"NumpadAdd", 69, 78, 0x4E},
    {"NumpadDecimal", 65, 83, 0x53},
    {"NumpadDivide", 75, 98, 0xE035},
    {"NumpadEnter", 76, 96, 0xE01C},
    {"NumpadEqual", 81, 117, 0x59},
    {"NumpadMultiply", 67, 55, 0x37},
    {"NumpadSubtract", 78, 74, 0x4A},
    {"NumLock", 71, 69, 0x45},
}};

namespace {

// The first row of the key a row names: the rows of one key hold the same codes.
KeyId firstRowOfKey(std::size_t index) {
    const KeyRow& row = keyRows[index];
    const auto first = std::find_if(keyRows.begin(), keyRows.end(), [&row](const KeyRow& other) {
        return other.mac == row.mac && other.evdev == row.evdev &&
               other.windowsScan == row.windowsScan;
    });
    return KeyId{static_cast<std::uint8_t>(first - keyRows.begin())};
}

}  // namespace

// A function-local static: built once on first use, also when two threads arrive together.
const KeyNameTable& keyNames() {
    static const KeyNameTable table = [] {
        KeyNameTable t;
        t.reserve(keyRows.size());
        for (std::size_t i = 0; i < keyRows.size(); ++i)
            t.emplace(keyRows[i].name, firstRowOfKey(i));
        return t;
    }();
    return table;
}

std::optional<KeyId> keyNamed(std::string_view name) {
    const KeyNameTable& table = keyNames();
    auto it = table.find(name);
    if (it == table.end()) return std::nullopt;
    return it->second;
}

const KeyRow* keyRow(KeyId key) {
    return key.row < keyRows.size() ? &keyRows[key.row] : nullptr;
}

}  // namespace vornik
