#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "core/input/key_codes.h"
#include "ports/event_sink.h"

namespace vornik {

using MacKeyCodeTable =
    std::unordered_map<std::string, std::uint16_t, KeyNameHash, std::equal_to<>>;
using ModifierFlagTable = std::unordered_map<std::uint16_t, std::uint64_t>;

// The key table's Mac column. Key name to virtual key code; exact, case-sensitive names.
// Built on first use.
const MacKeyCodeTable& macKeyCodes();
// Virtual key code of each modifier key to its CoreGraphics flag mask; the left and right key
// of a pair share one. Built on first use.
const ModifierFlagTable& modifierFlags();

std::optional<std::uint64_t> modifierMaskFor(std::uint16_t macCode);
// The CoreGraphics flags of the modifiers held.
std::uint64_t macFlags(Modifiers modifiers);

}  // namespace vornik
