#include "input/key_codes.h"

#include <linux/input-event-codes.h>

#include <map>
#include <set>

#include <gtest/gtest.h>

namespace vornik {
namespace {

TEST(KeyCodes, TableShape) {
    EXPECT_EQ(macKeyCodes().size(), 112u);
    std::set<std::uint16_t> codes;
    for (const auto& [name, code] : macKeyCodes()) codes.insert(code);
    EXPECT_EQ(codes.size(), 110u);

    const std::set<std::uint16_t> unnamed{52, 63, 66, 68,  70,  72,  73,  74, 77,
                                          93, 94, 95, 102, 104, 108, 110, 112};
    for (std::uint16_t code : codes) {
        EXPECT_LE(code, 126) << code;
        EXPECT_FALSE(unnamed.contains(code)) << code;
    }
}

TEST(KeyCodes, EveryModifierHasAName) {
    EXPECT_EQ(modifierFlags().size(), 8u);
    for (const auto& [code, mask] : modifierFlags()) {
        const bool named =
            std::any_of(macKeyCodes().begin(), macKeyCodes().end(),
                        [code = code](const auto& entry) { return entry.second == code; });
        EXPECT_TRUE(named) << code;
    }
}

TEST(KeyCodes, Lookups) {
    struct Row {
        const char* name;
        std::optional<std::uint16_t> code;
        std::optional<std::uint64_t> mask;
    };
    const Row rows[] = {
        {"KeyA", 0, std::nullopt},
        {"keya", std::nullopt, std::nullopt},
        {"KEYA", std::nullopt, std::nullopt},
        {"MetaLeft", 55, flagMaskCommand},
        {"OSLeft", 55, flagMaskCommand},
        {"MetaRight", 54, flagMaskCommand},
        {"OSRight", 54, flagMaskCommand},
        {"ShiftLeft", 56, flagMaskShift},
        {"ShiftRight", 60, flagMaskShift},
        {"ControlRight", 62, flagMaskControl},
        {"AltLeft", 58, flagMaskAlternate},
        {"CapsLock", 57, std::nullopt},
        {"Enter", 36, std::nullopt},
        {"NumpadEnter", 76, std::nullopt},
        {"Backspace", 51, std::nullopt},
        {"Delete", 117, std::nullopt},
        {"F20", 90, std::nullopt},
        {"F21", std::nullopt, std::nullopt},
        {"ContextMenu", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<std::uint16_t> code = keyCodeFor(row.name);
        EXPECT_EQ(code, row.code);
        if (code) {
            EXPECT_EQ(modifierMaskFor(*code), row.mask);
        }
    }
    EXPECT_EQ(modifierMaskFor(63), std::nullopt);
}

// Each virtual key code names one physical key, and so one evdev code.
TEST(KeyCodes, EvdevCodesAreOnePerKey) {
    std::map<std::uint16_t, std::uint16_t> evdevOfCode;
    std::map<std::uint16_t, std::uint16_t> codeOfEvdev;
    for (const KeyRow& row : keyRows) {
        auto [byCode, newCode] = evdevOfCode.emplace(row.code, row.evdev);
        EXPECT_EQ(byCode->second, row.evdev) << row.name;
        auto [byEvdev, newEvdev] = codeOfEvdev.emplace(row.evdev, row.code);
        EXPECT_EQ(byEvdev->second, row.code) << row.name;
    }
    EXPECT_EQ(evdevCodeFor(63), std::nullopt);
}

// The evdev column against the kernel's own names for the same keys.
TEST(KeyCodes, EvdevCodesMatchTheKernel) {
    const std::map<std::string_view, int> kernel{
        {"KeyA", KEY_A},
        {"KeyB", KEY_B},
        {"KeyC", KEY_C},
        {"KeyD", KEY_D},
        {"KeyE", KEY_E},
        {"KeyF", KEY_F},
        {"KeyG", KEY_G},
        {"KeyH", KEY_H},
        {"KeyI", KEY_I},
        {"KeyJ", KEY_J},
        {"KeyK", KEY_K},
        {"KeyL", KEY_L},
        {"KeyM", KEY_M},
        {"KeyN", KEY_N},
        {"KeyO", KEY_O},
        {"KeyP", KEY_P},
        {"KeyQ", KEY_Q},
        {"KeyR", KEY_R},
        {"KeyS", KEY_S},
        {"KeyT", KEY_T},
        {"KeyU", KEY_U},
        {"KeyV", KEY_V},
        {"KeyW", KEY_W},
        {"KeyX", KEY_X},
        {"KeyY", KEY_Y},
        {"KeyZ", KEY_Z},
        {"Digit0", KEY_0},
        {"Digit1", KEY_1},
        {"Digit2", KEY_2},
        {"Digit3", KEY_3},
        {"Digit4", KEY_4},
        {"Digit5", KEY_5},
        {"Digit6", KEY_6},
        {"Digit7", KEY_7},
        {"Digit8", KEY_8},
        {"Digit9", KEY_9},
        {"Backquote", KEY_GRAVE},
        {"Minus", KEY_MINUS},
        {"Equal", KEY_EQUAL},
        {"BracketLeft", KEY_LEFTBRACE},
        {"BracketRight", KEY_RIGHTBRACE},
        {"Backslash", KEY_BACKSLASH},
        {"Semicolon", KEY_SEMICOLON},
        {"Quote", KEY_APOSTROPHE},
        {"Comma", KEY_COMMA},
        {"Period", KEY_DOT},
        {"Slash", KEY_SLASH},
        {"IntlBackslash", KEY_102ND},
        {"Enter", KEY_ENTER},
        {"Tab", KEY_TAB},
        {"Space", KEY_SPACE},
        {"Backspace", KEY_BACKSPACE},
        {"Escape", KEY_ESC},
        {"Delete", KEY_DELETE},
        {"Insert", KEY_INSERT},
        {"Home", KEY_HOME},
        {"End", KEY_END},
        {"PageUp", KEY_PAGEUP},
        {"PageDown", KEY_PAGEDOWN},
        {"ArrowLeft", KEY_LEFT},
        {"ArrowRight", KEY_RIGHT},
        {"ArrowDown", KEY_DOWN},
        {"ArrowUp", KEY_UP},
        {"ShiftLeft", KEY_LEFTSHIFT},
        {"ShiftRight", KEY_RIGHTSHIFT},
        {"ControlLeft", KEY_LEFTCTRL},
        {"ControlRight", KEY_RIGHTCTRL},
        {"AltLeft", KEY_LEFTALT},
        {"AltRight", KEY_RIGHTALT},
        {"MetaLeft", KEY_LEFTMETA},
        {"MetaRight", KEY_RIGHTMETA},
        {"OSLeft", KEY_LEFTMETA},
        {"OSRight", KEY_RIGHTMETA},
        {"CapsLock", KEY_CAPSLOCK},
        {"F1", KEY_F1},
        {"F2", KEY_F2},
        {"F3", KEY_F3},
        {"F4", KEY_F4},
        {"F5", KEY_F5},
        {"F6", KEY_F6},
        {"F7", KEY_F7},
        {"F8", KEY_F8},
        {"F9", KEY_F9},
        {"F10", KEY_F10},
        {"F11", KEY_F11},
        {"F12", KEY_F12},
        {"F13", KEY_F13},
        {"F14", KEY_F14},
        {"F15", KEY_F15},
        {"F16", KEY_F16},
        {"F17", KEY_F17},
        {"F18", KEY_F18},
        {"F19", KEY_F19},
        {"F20", KEY_F20},
        {"Numpad0", KEY_KP0},
        {"Numpad1", KEY_KP1},
        {"Numpad2", KEY_KP2},
        {"Numpad3", KEY_KP3},
        {"Numpad4", KEY_KP4},
        {"Numpad5", KEY_KP5},
        {"Numpad6", KEY_KP6},
        {"Numpad7", KEY_KP7},
        {"Numpad8", KEY_KP8},
        {"Numpad9", KEY_KP9},
        {"NumpadAdd", KEY_KPPLUS},
        {"NumpadDecimal", KEY_KPDOT},
        {"NumpadDivide", KEY_KPSLASH},
        {"NumpadEnter", KEY_KPENTER},
        {"NumpadEqual", KEY_KPEQUAL},
        {"NumpadMultiply", KEY_KPASTERISK},
        {"NumpadSubtract", KEY_KPMINUS},
        {"NumLock", KEY_NUMLOCK},
    };
    ASSERT_EQ(kernel.size(), keyRows.size());
    for (const auto& [name, evdev] : kernel) {
        const auto row = std::find_if(keyRows.begin(), keyRows.end(),
                                      [name = name](const KeyRow& r) { return r.name == name; });
        ASSERT_NE(row, keyRows.end()) << name;
        EXPECT_EQ(row->evdev, evdev) << name;
    }
}

}  // namespace
}  // namespace vornik
