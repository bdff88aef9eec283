#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vornik {

// One physical key: its name as browsers report `KeyboardEvent.code`, the virtual key code
// the injector works with, and the Linux evdev code and Windows scan code of the same physical
// key.
struct KeyRow {
    std::string_view name;
    std::uint16_t code;
    std::uint16_t evdev;
    // Set-1 scan code; extended keys carry their 0xE0 prefix in the high byte.
    std::uint16_t windowsScan;
};

inline constexpr std::uint64_t flagMaskShift = 0x20000;
inline constexpr std::uint64_t flagMaskControl = 0x40000;
inline constexpr std::uint64_t flagMaskAlternate = 0x80000;
inline constexpr std::uint64_t flagMaskCommand = 0x100000;

// Every physical key the technician can type, one row each.
extern const std::array<KeyRow, 112> keyRows;

// Transparent, so that lookups by string_view need no temporary string.
struct KeyNameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const noexcept {
        return std::hash<std::string_view>{}(name);
    }
};

using KeyCodeTable = std::unordered_map<std::string, std::uint16_t, KeyNameHash, std::equal_to<>>;
using ModifierTable = std::unordered_map<std::uint16_t, std::uint64_t>;

// Key name to virtual key code; exact, case-sensitive names. Built on first use.
const KeyCodeTable& macKeyCodes();
// Virtual key code of each modifier key to its flag mask. Built on first use.
const ModifierTable& modifierFlags();

std::optional<std::uint16_t> keyCodeFor(std::string_view name);
std::optional<std::uint64_t> modifierMaskFor(std::uint16_t code);
std::optional<std::uint16_t> evdevCodeFor(std::uint16_t code);
std::optional<std::uint16_t> windowsScanCodeFor(std::uint16_t code);

}  // namespace vornik
