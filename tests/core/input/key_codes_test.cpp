/*
 * Pins the key table from several sides: its size, lookup by name, and the agreement between its
 * macOS, Linux and Windows columns. A name goes through keyNamed to a KeyId, and keyRow turns that
 * into a row, which for a second name is the row of the key's first name. The column tests walk
 * keyRows directly, where both names have rows of their own, and compare each row with the one
 * reached by lookup, so the two rows of one key cannot drift apart.
 */
#include "core/input/key_codes.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string_view>

#include <gtest/gtest.h>

namespace vornik {
namespace {

// Both names of each command key give one key.
TEST(KeyCodes, TableShape) {
    // 113 names for 111 keys: OSLeft and OSRight are second names of MetaLeft and MetaRight.
    EXPECT_EQ(keyNames().size(), 113u);
    std::set<KeyId> keys;
    for (const auto& [name, key] : keyNames()) keys.insert(key);
    EXPECT_EQ(keys.size(), 111u);
    // An id without a row gives a null pointer. 113 equals the number of names, which is where a
    // bounds check that is off by one would show.
    EXPECT_EQ(keyRow(KeyId{113}), nullptr);
}

TEST(KeyCodes, Lookups) {
    struct Row {
        const char* name;
        std::optional<std::string_view> key;  // the name of the key's first row
        std::optional<Modifier> modifier;
    };
    // Names match exactly, case included. OSLeft expects MetaLeft because the row found through a
    // KeyId carries the key's first name. CapsLock is a known key but counts as no modifier,
    // unlike the shift, control, alt and meta keys.
    const Row rows[] = {
        {"KeyA", "KeyA", std::nullopt},
        {"keya", std::nullopt, std::nullopt},
        {"KEYA", std::nullopt, std::nullopt},
        {"MetaLeft", "MetaLeft", Modifier::Meta},
        {"OSLeft", "MetaLeft", Modifier::Meta},
        {"MetaRight", "MetaRight", Modifier::Meta},
        {"OSRight", "MetaRight", Modifier::Meta},
        {"ShiftLeft", "ShiftLeft", Modifier::Shift},
        {"ShiftRight", "ShiftRight", Modifier::Shift},
        {"ControlRight", "ControlRight", Modifier::Control},
        {"AltLeft", "AltLeft", Modifier::Alt},
        {"CapsLock", "CapsLock", std::nullopt},
        {"Enter", "Enter", std::nullopt},
        {"NumpadEnter", "NumpadEnter", std::nullopt},
        {"Backspace", "Backspace", std::nullopt},
        {"Delete", "Delete", std::nullopt},
        {"F20", "F20", std::nullopt},
        {"F21", std::nullopt, std::nullopt},
        {"ContextMenu", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<KeyId> key = keyNamed(row.name);
        // Stops the test if only one side has a value; otherwise *row.key below could read an
        // empty optional.
        ASSERT_EQ(key.has_value(), row.key.has_value());
        if (key) {
            ASSERT_NE(keyRow(*key), nullptr);
            EXPECT_EQ(keyRow(*key)->name, *row.key);
            EXPECT_EQ(keyRow(*key)->modifier, row.modifier);
        }
    }
}

// Each virtual key code names one physical key, and so one evdev code; but F13's, which a PC
// keyboard's Print Screen gives on a Mac too.
TEST(KeyCodes, EvdevCodesAreOnePerKey) {
    std::map<std::uint16_t, std::uint16_t> evdevOfCode;
    std::map<std::uint16_t, std::uint16_t> codeOfEvdev;
    for (const KeyRow& row : keyRows) {
        // PrintScreen shares its virtual key code with F13 but has an evdev code of its own, so it
        // is left out of this direction only. The check from evdev code to virtual key code still
        // covers it.
        if (row.name != "PrintScreen") {
            // emplace leaves an existing entry alone and returns it, so byCode holds the evdev
            // code seen first for this virtual key code. The OSLeft row passes because it repeats
            // the pair of MetaLeft; a different partner for the same code would fail.
            auto [byCode, newCode] = evdevOfCode.emplace(row.mac, row.evdev);
            EXPECT_EQ(byCode->second, row.evdev) << row.name;
        }
        auto [byEvdev, newEvdev] = codeOfEvdev.emplace(row.evdev, row.mac);
        EXPECT_EQ(byEvdev->second, row.mac) << row.name;
        // value() throws, and so fails the test, when a row's name cannot be looked up. For a
        // second name this compares two different rows of the table.
        EXPECT_EQ(keyRow(keyNamed(row.name).value())->evdev, row.evdev) << row.name;
    }
}

// The Windows column against the set-1 make codes as keyboard specifications publish them.
TEST(KeyCodes, WindowsScanCodesMatchSetOne) {
    const std::map<std::string_view, std::string_view> published{
        {"KeyA", "1E"},
        {"KeyB", "30"},
        {"KeyC", "2E"},
        {"KeyD", "20"},
        {"KeyE", "12"},
        {"KeyF", "21"},
        {"KeyG", "22"},
        {"KeyH", "23"},
        {"KeyI", "17"},
        {"KeyJ", "24"},
        {"KeyK", "25"},
        {"KeyL", "26"},
        {"KeyM", "32"},
        {"KeyN", "31"},
        {"KeyO", "18"},
        {"KeyP", "19"},
        {"KeyQ", "10"},
        {"KeyR", "13"},
        {"KeyS", "1F"},
        {"KeyT", "14"},
        {"KeyU", "16"},
        {"KeyV", "2F"},
        {"KeyW", "11"},
        {"KeyX", "2D"},
        {"KeyY", "15"},
        {"KeyZ", "2C"},
        {"Digit0", "0B"},
        {"Digit1", "02"},
        {"Digit2", "03"},
        {"Digit3", "04"},
        {"Digit4", "05"},
        {"Digit5", "06"},
        {"Digit6", "07"},
        {"Digit7", "08"},
        {"Digit8", "09"},
        {"Digit9", "0A"},
        {"Backquote", "29"},
        {"Minus", "0C"},
        {"Equal", "0D"},
        {"BracketLeft", "1A"},
        {"BracketRight", "1B"},
        {"Backslash", "2B"},
        {"Semicolon", "27"},
        {"Quote", "28"},
        {"Comma", "33"},
        {"Period", "34"},
        {"Slash", "35"},
        {"IntlBackslash", "56"},
        {"Enter", "1C"},
        {"Tab", "0F"},
        {"Space", "39"},
        {"Backspace", "0E"},
        {"Escape", "01"},
        {"Delete", "E0 53"},
        {"Insert", "E0 52"},
        {"PrintScreen", "E0 37"},
        {"Home", "E0 47"},
        {"End", "E0 4F"},
        {"PageUp", "E0 49"},
        {"PageDown", "E0 51"},
        {"ArrowLeft", "E0 4B"},
        {"ArrowRight", "E0 4D"},
        {"ArrowDown", "E0 50"},
        {"ArrowUp", "E0 48"},
        {"ShiftLeft", "2A"},
        {"ShiftRight", "36"},
        {"ControlLeft", "1D"},
        {"ControlRight", "E0 1D"},
        {"AltLeft", "38"},
        {"AltRight", "E0 38"},
        {"MetaLeft", "E0 5B"},
        {"MetaRight", "E0 5C"},
        {"OSLeft", "E0 5B"},
        {"OSRight", "E0 5C"},
        {"CapsLock", "3A"},
        {"F1", "3B"},
        {"F2", "3C"},
        {"F3", "3D"},
        {"F4", "3E"},
        {"F5", "3F"},
        {"F6", "40"},
        {"F7", "41"},
        {"F8", "42"},
        {"F9", "43"},
        {"F10", "44"},
        {"F11", "57"},
        {"F12", "58"},
        {"F13", "64"},
        {"F14", "65"},
        {"F15", "66"},
        {"F16", "67"},
        {"F17", "68"},
        {"F18", "69"},
        {"F19", "6A"},
        {"F20", "6B"},
        {"Numpad0", "52"},
        {"Numpad1", "4F"},
        {"Numpad2", "50"},
        {"Numpad3", "51"},
        {"Numpad4", "4B"},
        {"Numpad5", "4C"},
        {"Numpad6", "4D"},
        {"Numpad7", "47"},
        {"Numpad8", "48"},
        {"Numpad9", "49"},
        {"NumpadAdd", "4E"},
        {"NumpadDecimal", "53"},
        {"NumpadDivide", "E0 35"},
        {"NumpadEnter", "E0 1C"},
        {"NumpadEqual", "59"},
        {"NumpadMultiply", "37"},
        {"NumpadSubtract", "4A"},
        {"NumLock", "45"},
    };
    // Reads the hex digits as one number and skips the space, so a prefix ends up in the high
    // byte: "E0 53" grows through 0xE, 0xE0 and 0xE05 to 0xE053. Letters must be capitals, as the
    // digit value is counted from 'A'.
    const auto scanCode = [](std::string_view text) {
        unsigned int value = 0;
        for (char c : text) {
            if (c == ' ') continue;
            value = value * 16 + static_cast<unsigned int>(c <= '9' ? c - '0' : c - 'A' + 10);
        }
        return value;
    };
    // The names in the map are unique, so equal sizes together with a row found for each name mean
    // that no row of the table goes unchecked.
    ASSERT_EQ(published.size(), keyRows.size());
    for (const auto& [name, make] : published) {
        // The init-capture copies the name because a lambda cannot capture a structured binding
        // directly before C++20.
        const auto row = std::find_if(keyRows.begin(), keyRows.end(),
                                      [name = name](const KeyRow& r) { return r.name == name; });
        ASSERT_NE(row, keyRows.end()) << name;
        EXPECT_EQ(row->windowsScan, scanCode(make)) << name;
    }
}

// Each virtual key code names one physical key, and so one scan code; below the extended
// range the kernel numbers keys by the same set-1 codes.
TEST(KeyCodes, WindowsScanCodesAreOnePerKey) {
    std::map<std::uint16_t, std::uint16_t> codeOfScan;
    for (const KeyRow& row : keyRows) {
        // The map is keyed by scan code, so PrintScreen needs no exception here: its E0 37 and
        // F13's 64 are two entries that hold the same virtual key code.
        auto [byScan, added] = codeOfScan.emplace(row.windowsScan, row.mac);
        EXPECT_EQ(byScan->second, row.mac) << row.name;
        EXPECT_EQ(keyRow(keyNamed(row.name).value())->windowsScan, row.windowsScan) << row.name;
        // F12 at 0x58 is the last code that has to agree. From NumpadEqual at 0x59 upward, and for
        // the codes with an E0 prefix, the two numberings part.
        if (row.windowsScan < 0x59) {
            EXPECT_EQ(row.windowsScan, row.evdev) << row.name;
        }
    }
}

}  // namespace
}  // namespace vornik
