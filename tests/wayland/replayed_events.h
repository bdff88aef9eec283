/*
 * Builds the events that tests post and the line the probe writes for a key, so that key("KeyA",
 * true) pairs with probeKey("KeyA", true).
 */
#pragma once

#include <optional>
#include <string>

#include "core/input/key_codes.h"
#include "ports/event_sink.h"

namespace vornik::test {

// The probe's line for a physical key: X keycodes are evdev codes plus 8.
inline std::string probeKey(const char* name, bool press) {
    // KeyA has evdev code 30, so its press reads "key press 38". The name must be one keyNamed
    // knows.
    const unsigned int evdev = keyRow(keyNamed(name).value())->evdev;
    return std::string(press ? "key press " : "key release ") + std::to_string(evdev + 8);
}

// The button stays empty for moves.
inline SyntheticEvent at(EventKind kind, Point p,
                         std::optional<PhysicalButton> button = std::nullopt) {
    SyntheticEvent e;
    e.kind = kind;
    e.position = p;
    e.button = button;
    return e;
}

inline SyntheticEvent key(const char* name, bool down) {
    SyntheticEvent e;
    e.kind = down ? EventKind::KeyDown : EventKind::KeyUp;
    e.key = keyNamed(name).value();
    return e;
}

}  // namespace vornik::test
