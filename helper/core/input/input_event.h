#pragma once

#include <cstdint>
#include <cstddef>
#include <optional>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "core/input/display_mapping.h"
#include "ports/event_sink.h"

namespace vornik {

// One input event of the technician, read once from its JSON: every member the injector
// uses, with its default applied.
namespace input {

// Moves the pointer, dragging what is held.
struct Move {
    DisplayFraction at;
    friend bool operator==(const Move&, const Move&) = default;
};

// Presses or lets go of a mouse button, numbered as the technician's browser numbers them:
// 0 primary, 2 secondary, any other number another button.
struct Button {
    bool press = false;
    std::int64_t number = 0;
    DisplayFraction at;
    friend bool operator==(const Button&, const Button&) = default;
};

// Scrolls where the pointer is, by pixels as a browser reports them: positive dy scrolls
// down, positive dx to the right.
struct Wheel {
    double dx = 0;
    double dy = 0;
    friend bool operator==(const Wheel&, const Wheel&) = default;
};

// Presses or lets go of one key.
struct Key {
    KeyId key;
    bool press = false;
    friend bool operator==(const Key&, const Key&) = default;
};

// Types text as it stands, whatever the customer's keyboard layout: each character as itself,
// a newline as Return and a tab as Tab.
struct Text {
    // Printable characters, '\n' and '\t'; other control characters are dropped on reading.
    std::u32string characters;
    friend bool operator==(const Text&, const Text&) = default;
};

// The most characters one text may hold: a long paste (a command, a URL, a licence key)
// fits. A longer one is dropped whole rather than cut, since the start of a command can do
// something else than the whole of it.
inline constexpr std::size_t maxTextLength = 1000;

}  // namespace input

// The button a browser's number names: 0 left, 1 middle, 2 right, 3 back, 4 forward. Absent
// for a number that no pointer has.
std::optional<PhysicalButton> physicalButton(std::int64_t number);

using InputEvent =
    std::variant<input::Move, input::Button, input::Wheel, input::Key, input::Text>;

// Absent for an event that cannot be used: not an object, no string "t", a kind other than
// "move", "down", "up", "wheel", "key" and "text", a key without a known "code", or a text
// whose "s" is not well-formed UTF-8 or holds more than maxTextLength characters. A member
// that is missing or of another JSON type takes its default: 0 for "x", "y", "b", "dx" and
// "dy", false for "down", the empty text for "s". "b" is cut toward zero; positions are left
// for the mapping to clamp.
std::optional<InputEvent> readInputEvent(const nlohmann::json& event);

}  // namespace vornik
