// The key table's evdev column against the Linux kernel's own names for the same keys; the
// kernel's header is only on Linux, where the X11 sink uses that column.
#include <linux/input-event-codes.h>

#include <algorithm>
#include <map>
#include <string_view>

#include <gtest/gtest.h>

#include "core/input/key_codes.h"

namespace vornik {
namespace {

// Goes over names taken from the kernel's header rather than over keyRows, so a wrong number in
// the table can't confirm itself. KEY_A, for example, is 30 in the kernel, and the row called
// "KeyA" must hold the same 30.
TEST(KeyCodes, EvdevCodesMatchTheKernel) {
    // Keyed by name because codes repeat: "MetaLeft" and "OSLeft" both stand for KEY_LEFTMETA, and
    // likewise on the right, so a map from code to name would lose two entries. A key added to
    // keyRows needs an entry here too, or the size check below fails.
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
        {"PrintScreen", KEY_SYSRQ},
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
    // Equal sizes together with the lookups below make the match one to one. The map's names are
    // distinct, so if each is found and the counts agree, keyRows has no extra row and no name
    // twice. The lookups alone would miss a row that this list lacks.
    ASSERT_EQ(kernel.size(), keyRows.size());
    for (const auto& [name, evdev] : kernel) {
        // The init-capture makes an ordinary variable out of the structured binding, which a
        // lambda could not capture by its plain name before C++20.
        const auto row = std::find_if(keyRows.begin(), keyRows.end(),
                                      [name = name](const KeyRow& r) { return r.name == name; });
        // Fatal, since the next line dereferences the iterator, which must not be done with end().
        ASSERT_NE(row, keyRows.end()) << name;
        // Not fatal, so one run reports each key whose code differs, with its name.
        EXPECT_EQ(row->evdev, evdev) << name;
    }
}

}  // namespace
}  // namespace vornik
