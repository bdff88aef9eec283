/*
 * Records presses by key and button number, with modifier bits looked up in the key table, so that
 * releaseAll can let go of whatever remains.
 */
#include "core/input/pressed_input.h"

#include <optional>

#include "core/input/key_codes.h"

namespace vornik {

namespace {

template <typename T>
void hold(std::set<T>& held, T what, bool press) {
    if (press) {
        held.insert(what);
    } else {
        held.erase(what);
    }
}

void hold(Modifiers& modifiers, Modifier m, bool press) {
    const std::uint8_t bit = Modifiers::bitOf(m);
    modifiers.bits =
        static_cast<std::uint8_t>(press ? (modifiers.bits | bit) : (modifiers.bits & ~bit));
}

// A key outside the table has no modifier, so it is tracked and released as a plain key.
std::optional<Modifier> modifierOf(KeyId key) {
    const KeyRow* row = keyRow(key);
    return row ? row->modifier : std::nullopt;
}

}  // namespace

void PressedInput::button(std::int64_t number, bool press) {
    hold(buttons_, number, press);
}

void PressedInput::key(KeyId key, bool press) {
    if (const std::optional<Modifier> modifier = modifierOf(key))
        hold(modifiers_, *modifier, press);
    hold(keys_, key, press);
}

void PressedInput::releaseAll(const std::function<void(KeyId)>& keyUp,
                              const std::function<void(std::int64_t)>& buttonUp) {
    for (KeyId key : keys_) {
        if (!modifierOf(key)) keyUp(key);
    }
    for (KeyId key : keys_) {
        if (const std::optional<Modifier> modifier = modifierOf(key)) {
            // With both Shift keys held, the first one released clears the shared bit and the
            // second finds it already clear.
            hold(modifiers_, *modifier, false);
            keyUp(key);
        }
    }
    for (std::int64_t number : buttons_) buttonUp(number);
    // Emptied only after the loops that walk these sets; a callback that erased from them could
    // invalidate the iteration.
    keys_.clear();
    buttons_.clear();
    modifiers_ = {};
}

}  // namespace vornik
