#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "ports/event_sink.h"

namespace vornik {

// One physical key: its name as browsers report `KeyboardEvent.code`, the codes each system
// gives the same physical key, and the modifier it holds, if it is a modifier key. The left and
// right key of a pair hold the same modifier.
struct KeyRow {
    std::string_view name;
    std::uint16_t mac;  // the virtual key code
    std::uint16_t evdev;
    // Set-1 scan code; extended keys carry their 0xE0 prefix in the high byte.
    std::uint16_t windowsScan;
    std::optional<Modifier> modifier = std::nullopt;
};

// Every physical key the technician can type, one row for each of its names.
extern const std::array<KeyRow, 113> keyRows;

// Transparent, so that lookups by string_view need no temporary string.
struct KeyNameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const noexcept {
        return std::hash<std::string_view>{}(name);
    }
};

using KeyNameTable = std::unordered_map<std::string, KeyId, KeyNameHash, std::equal_to<>>;

// Key name to its key; exact, case-sensitive names. Built on first use.
const KeyNameTable& keyNames();

std::optional<KeyId> keyNamed(std::string_view name);
// Null for a key outside the table.
const KeyRow* keyRow(KeyId key);

}  // namespace vornik
