#pragma once

#include <cstdint>
#include <optional>

#include "ports/event_sink.h"

namespace vornik {

// Short ways to write the events a sink receives, for tables of expected events.

inline SyntheticEvent mouse(EventType type, Point at, MouseButton button,
                            std::optional<std::int64_t> clickState = std::nullopt,
                            std::optional<std::int64_t> number = std::nullopt,
                            std::uint64_t flags = 0) {
    SyntheticEvent e;
    e.type = type;
    e.position = at;
    e.button = button;
    e.clickState = clickState;
    e.buttonNumber = number;
    e.flags = flags;
    return e;
}

inline SyntheticEvent key(EventType type, std::uint16_t code, bool down, std::uint64_t flags = 0) {
    SyntheticEvent e;
    e.type = type;
    e.keyCode = code;
    e.keyDown = down;
    e.flags = flags;
    return e;
}

inline SyntheticEvent scroll(std::int32_t vertical, std::int32_t horizontal) {
    SyntheticEvent e;
    e.type = EventType::ScrollWheel;
    e.wheelVertical = vertical;
    e.wheelHorizontal = horizontal;
    return e;
}

}  // namespace vornik
