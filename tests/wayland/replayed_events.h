#pragma once

#include <string>

#include "core/input/key_codes.h"
#include "ports/event_sink.h"

namespace vornik::test {

// The probe's line for a physical key: X keycodes are evdev codes plus 8.
inline std::string probeKey(const char* name, bool press) {
    const auto evdev = evdevCodeFor(keyCodeFor(name).value());
    return std::string(press ? "key press " : "key release ") + std::to_string(*evdev + 8);
}

inline SyntheticEvent at(EventType type, Point p) {
    SyntheticEvent e;
    e.type = type;
    e.position = p;
    return e;
}

inline SyntheticEvent key(const char* name, bool down) {
    SyntheticEvent e;
    e.type = down ? EventType::KeyDown : EventType::KeyUp;
    e.keyCode = keyCodeFor(name).value();
    return e;
}

}  // namespace vornik::test
