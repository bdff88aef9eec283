#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <set>

namespace vornik {

// One XTest press or release, as the helper tells its guardian about it.
struct HeldChange {
    enum class Kind : std::uint8_t { Key = 'K', Button = 'B' };
    Kind kind = Kind::Key;
    bool press = false;
    std::uint16_t code = 0;  // X keycode or X button

    static constexpr std::size_t size = 4;
    std::array<std::uint8_t, size> encode() const;
    // Absent for bytes that are no change.
    static std::optional<HeldChange> decode(const std::uint8_t* bytes);
};

// What XTest holds down, followed from the changes.
struct HeldInput {
    std::set<std::uint16_t> keys;
    std::set<std::uint16_t> buttons;

    void apply(const HeldChange& change);
};

}  // namespace vornik
