#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <vector>

#include "platform/win/send_input_calls.h"

namespace vornik {

// One key or button going down or up, as the helper tells its watchdog about it.
struct HeldChange {
    enum class Kind : std::uint8_t { Key = 'K', Button = 'B' };
    enum Button : std::uint16_t { Left = 1, Right, Middle, Back, Forward };
    Kind kind = Kind::Key;
    bool press = false;
    std::uint16_t code = 0;  // scan code with its 0xE0 prefix, or a Button

    static constexpr std::size_t size = 4;
    std::array<std::uint8_t, size> encode() const;
    // Absent for bytes that are no change.
    static std::optional<HeldChange> decode(const std::uint8_t* bytes);
    friend bool operator==(const HeldChange&, const HeldChange&) = default;
};

// The presses and releases that the inputs make, in their order.
std::vector<HeldChange> changesOf(std::span<const INPUT> inputs);

// What the helper holds down, followed from the changes.
struct HeldInput {
    std::set<std::uint16_t> keys;
    std::set<std::uint16_t> buttons;

    void apply(const HeldChange& change);
    // The inputs that let go of all of it: keys first, then buttons.
    std::vector<INPUT> releases(SendInputCalls& calls) const;
};

}  // namespace vornik
