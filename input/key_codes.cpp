/*
 * Keeps one table of keys, each row pairing a name with a code and an evdev code, and answers
 * lookups on it. Going from name to code, or from code to modifier mask, uses tables built on
 * first use; going from code to evdev code scans the rows themselves. None of this data changes
 * once built, and a key without a row gives an empty optional. A new key therefore needs a row in
 * the key table, and one in the modifier table too if it sets a flag.
 */
#include "input/key_codes.h"

#include <algorithm>

namespace vornik {

// Evdev codes are those of <linux/input-event-codes.h> for the key in the same place.
const std::array<KeyRow, 112> keyRows{{
    // Letters
    {"KeyA", 0, 30},
    {"KeyB", 11, 48},
    {"KeyC", 8, 46},
    {"KeyD", 2, 32},
    {"KeyE", 14, 18},
    {"KeyF", 3, 33},
    {"KeyG", 5, 34},
    {"KeyH", 4, 35},
    {"KeyI", 34, 23},
    {"KeyJ", 38, 36},
    {"KeyK", 40, 37},
    {"KeyL", 37, 38},
    {"KeyM", 46, 50},
    {"KeyN", 45, 49},
    {"KeyO", 31, 24},
    {"KeyP", 35, 25},
    {"KeyQ", 12, 16},
    {"KeyR", 15, 19},
    {"KeyS", 1, 31},
    {"KeyT", 17, 20},
    {"KeyU", 32, 22},
    {"KeyV", 9, 47},
    {"KeyW", 13, 17},
    {"KeyX", 7, 45},
    {"KeyY", 16, 21},
    {"KeyZ", 6, 44},
    // Digits of the main block
    {"Digit0", 29, 11},
    {"Digit1", 18, 2},
    {"Digit2", 19, 3},
    {"Digit3", 20, 4},
    {"Digit4", 21, 5},
    {"Digit5", 23, 6},
    {"Digit6", 22, 7},
    {"Digit7", 26, 8},
    {"Digit8", 28, 9},
    {"Digit9", 25, 10},
    // Punctuation
    {"Backquote", 50, 41},
    {"Minus", 27, 12},
    {"Equal", 24, 13},
    {"BracketLeft", 33, 26},
    {"BracketRight", 30, 27},
    {"Backslash", 42, 43},
    {"Semicolon", 41, 39},
    {"Quote", 39, 40},
    {"Comma", 43, 51},
    {"Period", 47, 52},
    {"Slash", 44, 53},
    {"IntlBackslash", 10, 86},
    // Editing and navigation
    {"Enter", 36, 28},
    {"Tab", 48, 15},
    {"Space", 49, 57},
    {"Backspace", 51, 14},
    {"Escape", 53, 1},
    {"Delete", 117, 111},
    {"Insert", 114, 110},
    {"Home", 115, 102},
    {"End", 119, 107},
    {"PageUp", 116, 104},
    {"PageDown", 121, 109},
    {"ArrowLeft", 123, 105},
    {"ArrowRight", 124, 106},
    {"ArrowDown", 125, 108},
    {"ArrowUp", 126, 103},
    // Modifiers and lock; both names of each command key share one key
    {"ShiftLeft", 56, 42},
    {"ShiftRight", 60, 54},
    {"ControlLeft", 59, 29},
    {"ControlRight", 62, 97},
    {"AltLeft", 58, 56},
    {"AltRight", 61, 100},
    {"MetaLeft", 55, 125},
    {"MetaRight", 54, 126},
    {"OSLeft", 55, 125},
    {"OSRight", 54, 126},
    {"CapsLock", 57, 58},
    // Function keys
    {"F1", 122, 59},
    {"F2", 120, 60},
    {"F3", 99, 61},
    {"F4", 118, 62},
    {"F5", 96, 63},
    {"F6", 97, 64},
    {"F7", 98, 65},
    {"F8", 100, 66},
    {"F9", 101, 67},
    {"F10", 109, 68},
    {"F11", 103, 87},
    {"F12", 111, 88},
    {"F13", 105, 183},
    {"F14", 107, 184},
    {"F15", 113, 185},
    {"F16", 106, 186},
    {"F17", 64, 187},
    {"F18", 79, 188},
    {"F19", 80, 189},
    {"F20", 90, 190},
    // Numeric keypad
    {"Numpad0", 82, 82},
    {"Numpad1", 83, 79},
    {"Numpad2", 84, 80},
    {"Numpad3", 85, 81},
    {"Numpad4", 86, 75},
    {"Numpad5", 87, 76},
    {"Numpad6", 88, 77},
    {"Numpad7", 89, 71},
    {"Numpad8", 91, 72},
    {"Numpad9", 92, 73},
    {"NumpadAdd", 69, 78},
    {"NumpadDecimal", 65, 83},
    {"NumpadDivide", 75, 98},
    {"NumpadEnter", 76, 96},
    {"NumpadEqual", 81, 117},
    {"NumpadMultiply", 67, 55},
    {"NumpadSubtract", 78, 74},
    {"NumLock", 71, 69},
}};

namespace {

// Both keys of a pair carry the same mask, so the flags alone cannot tell left Shift, 56, from
// right Shift, 60. Caps Lock, 57, has no row, so the injector posts it as an ordinary key down and
// key up.
constexpr std::array<std::pair<std::uint16_t, std::uint64_t>, 8> modifierRows{{
    {56, flagMaskShift},
    {60, flagMaskShift},
    {59, flagMaskControl},
    {62, flagMaskControl},
    {58, flagMaskAlternate},
    {61, flagMaskAlternate},
    {55, flagMaskCommand},
    {54, flagMaskCommand},
}};

}  // namespace

// Function-local statics: built once on first use, also when two threads arrive together.
const KeyCodeTable& macKeyCodes() {
    static const KeyCodeTable table = [] {
        KeyCodeTable t;
        t.reserve(keyRows.size());
        // Every element of the array becomes an entry, so its declared size of 112 must equal the
        // number of rows written. A smaller size does not compile; a larger one would add blank
        // rows with code 0.
        for (const KeyRow& row : keyRows) t.emplace(row.name, row.code);
        return t;
    }();
    // The table lives until the program ends, so callers may keep the reference.
    return table;
}

// Keyed by code and not by name, so MetaLeft and OSLeft, both 55, need just one row.
const ModifierTable& modifierFlags() {
    static const ModifierTable table = [] {
        ModifierTable t;
        t.reserve(modifierRows.size());
        for (const auto& [code, mask] : modifierRows) t.emplace(code, mask);
        return t;
    }();
    return table;
}

// "KeyA" gives 0, which is a real code, so callers must test the optional and not the value in it.
std::optional<std::uint16_t> keyCodeFor(std::string_view name) {
    const KeyCodeTable& table = macKeyCodes();
    auto it = table.find(name);
    if (it == table.end()) return std::nullopt;
    return it->second;
}

// Also serves as the test for a modifier: the injector treats a key as one exactly when a mask
// comes back.
std::optional<std::uint64_t> modifierMaskFor(std::uint16_t code) {
    const ModifierTable& table = modifierFlags();
    auto it = table.find(code);
    if (it == table.end()) return std::nullopt;
    return it->second;
}

// Returns the first row with this code, so 36 gives 28. Codes 55 and 54 each stand in two rows,
// under their Meta and OS names; those rows must keep the same evdev code, or the answer would
// depend on their order.
std::optional<std::uint16_t> evdevCodeFor(std::uint16_t code) {
    auto it = std::find_if(keyRows.begin(), keyRows.end(),
                           [code](const KeyRow& row) { return row.code == code; });
    if (it == keyRows.end()) return std::nullopt;
    return it->evdev;
}

}  // namespace vornik
