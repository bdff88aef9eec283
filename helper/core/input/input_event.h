#pragma once

#include <cstdint>
#include <optional>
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

}  // namespace input

// The button a browser's number names: 0 left, 1 middle, 2 right, 3 back, 4 forward. Absent
// for a number that no pointer has.
std::optional<PhysicalButton> physicalButton(std::int64_t number);

using InputEvent = std::variant<input::Move, input::Button, input::Wheel, input::Key>;

// Absent for an event that cannot be used: not an object, no string "t", a kind other than
// "move", "down", "up", "wheel" and "key", or a key without a known "code". A member that is
// missing or of another JSON type takes its default: 0 for "x", "y", "b", "dx" and "dy",
// false for "down". "b" is cut toward zero; positions are left for the mapping to clamp.
std::optional<InputEvent> readInputEvent(const nlohmann::json& event);

}  // namespace vornik
