/*
 * Packs held-input changes into four-byte records and replays such records into sets of what is
 * still held. encode and decode share one layout: kind, press, then the low and high byte of the
 * code. applyAll walks a buffer and passes each record that decodes to apply.
 */
#include "core/input/guarded_input.h"

namespace vornik {

std::array<std::uint8_t, HeldChange::size> HeldChange::encode() const {
    // The shifts fix the byte order whatever the machine: a button press with code 0x0102 becomes
    // 'B', 1, 0x02, 0x01.
    return {static_cast<std::uint8_t>(kind), static_cast<std::uint8_t>(press ? 1 : 0),
            static_cast<std::uint8_t>(code & 0xff), static_cast<std::uint8_t>(code >> 8)};
}

// Reads four bytes without a length check, so the caller must have that many; applyAll's loop
// condition sees to it.
std::optional<HeldChange> HeldChange::decode(const std::uint8_t* bytes) {
    const auto kind = static_cast<Kind>(bytes[0]);
    if (kind != Kind::Key && kind != Kind::Button && kind != Kind::LentKeycode) {
        return std::nullopt;
    }
    if (bytes[1] > 1) return std::nullopt;
    return HeldChange{kind, bytes[1] == 1, static_cast<std::uint16_t>(bytes[2] | (bytes[3] << 8))};
}

void GuardedInput::apply(const HeldChange& change) {
    std::set<std::uint16_t>& held = change.kind == HeldChange::Kind::Key      ? keys
                                    : change.kind == HeldChange::Kind::Button ? buttons
                                                                              : lentKeycodes;
    if (change.press) {
        // A set keeps no count: a repeated press changes nothing, and one release clears it.
        held.insert(change.code);
    } else {
        held.erase(change.code);
    }
}

std::size_t GuardedInput::applyAll(std::span<const std::uint8_t> bytes) {
    std::size_t used = 0;
    // A partial record at the end is left over: 10 bytes hold two changes and return 8, so the
    // caller can keep the last 2. A record that does not decode is skipped but still counted,
    // which keeps the next ones aligned.
    for (; used + HeldChange::size <= bytes.size(); used += HeldChange::size) {
        if (const auto change = HeldChange::decode(bytes.data() + used)) apply(*change);
    }
    return used;
}

}  // namespace vornik
