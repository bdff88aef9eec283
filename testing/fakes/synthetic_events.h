/*
 * Builds each SyntheticEvent from a default one and sets just the fields its helper is concerned
 * with, so the others keep their defaults.
 */
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>

#include "ports/event_sink.h"

namespace vornik {

// Short ways to write the events a sink receives, for tables of expected events.

inline Modifiers holding(std::initializer_list<Modifier> held) {
    Modifiers modifiers;
    // Each modifier is OR-ed in, so a repeated one changes nothing and an empty list gives the
    // default Modifiers.
    for (Modifier m : held)
        modifiers.bits = static_cast<std::uint8_t>(modifiers.bits | Modifiers::bitOf(m));
    return modifiers;
}

inline SyntheticEvent mouse(EventKind kind, Point at, std::optional<PhysicalButton> button,
                            std::optional<std::int64_t> clickCount = std::nullopt,
                            Modifiers modifiers = {}) {
    SyntheticEvent e;
    e.kind = kind;
    e.position = at;
    e.button = button;
    e.clickCount = clickCount;
    e.modifiers = modifiers;
    return e;
}

inline SyntheticEvent key(EventKind kind, KeyId key, Modifiers modifiers = {}) {
    SyntheticEvent e;
    e.kind = kind;
    e.key = key;
    e.modifiers = modifiers;
    return e;
}

// The vertical amount comes first; the two are plain integers, so swapping them by mistake would
// still compile.
inline SyntheticEvent scroll(std::int32_t vertical, std::int32_t horizontal) {
    SyntheticEvent e;
    e.kind = EventKind::Wheel;
    e.wheelVertical = vertical;
    e.wheelHorizontal = horizontal;
    return e;
}

}  // namespace vornik
