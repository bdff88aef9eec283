#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <span>

namespace vornik {

// One press or release, as the helper tells the process that lets go for it if it dies. A
// keycode lent to a typed character counts as pressed while it is lent: the system keeps the
// loan as it keeps a key down, after the helper has gone.
struct HeldChange {
    enum class Kind : std::uint8_t { Key = 'K', Button = 'B', LentKeycode = 'L' };
    Kind kind = Kind::Key;
    bool press = false;
    std::uint16_t code = 0;  // the system's own code of the key, button or keycode

    static constexpr std::size_t size = 4;
    std::array<std::uint8_t, size> encode() const;
    // Absent for bytes that are no change.
    static std::optional<HeldChange> decode(const std::uint8_t* bytes);
    friend bool operator==(const HeldChange&, const HeldChange&) = default;
};

// What the system holds down, in its own codes, followed from the changes the helper reports:
// the record a guardian keeps so that it can let go of it when the helper dies.
struct GuardedInput {
    std::set<std::uint16_t> keys;
    std::set<std::uint16_t> buttons;
    // Spare keycodes mapped to a keysym, to be mapped to none again.
    std::set<std::uint16_t> lentKeycodes;

    void apply(const HeldChange& change);
    // Applies every whole change that `bytes` begins with; how many bytes they took.
    std::size_t applyAll(std::span<const std::uint8_t> bytes);
};

}  // namespace vornik
