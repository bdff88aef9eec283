/*
 * Derives two lookup tables from the shared key rows, key name to Mac key code and modifier key
 * code to CoreGraphics flag, and answers flag queries. The per-key table and the combined flags
 * both take their masks from maskOf, so they agree on each modifier.
 */
#include "adapters/mac/mac_key_codes.h"

#include <CoreGraphics/CoreGraphics.h>

#include <array>

namespace vornik {
namespace {

constexpr std::array<Modifier, 4> allModifiers{Modifier::Shift, Modifier::Control, Modifier::Alt,
                                               Modifier::Meta};

constexpr CGEventFlags maskOf(Modifier modifier) {
    switch (modifier) {
        case Modifier::Shift:
            return kCGEventFlagMaskShift;
        case Modifier::Control:
            return kCGEventFlagMaskControl;
        case Modifier::Alt:
            return kCGEventFlagMaskAlternate;
        case Modifier::Meta:
            return kCGEventFlagMaskCommand;
    }
    return 0;
}

}  // namespace

// Function-local statics: built once on first use, also when two threads arrive together.
const MacKeyCodeTable& macKeyCodes() {
    static const MacKeyCodeTable table = [] {
        MacKeyCodeTable t;
        t.reserve(keyRows.size());
        // emplace keeps the first entry, so if two rows shared a name the earlier row's code would
        // stand.
        for (const KeyRow& row : keyRows) t.emplace(row.name, row.mac);
        return t;
    }();
    return table;
}

const ModifierFlagTable& modifierFlags() {
    static const ModifierFlagTable table = [] {
        ModifierFlagTable t;
        t.reserve(8);
        for (const KeyRow& row : keyRows) {
            if (row.modifier) t.emplace(row.mac, maskOf(*row.modifier));
        }
        return t;
    }();
    return table;
}

std::optional<std::uint64_t> modifierMaskFor(std::uint16_t macCode) {
    const ModifierFlagTable& table = modifierFlags();
    auto it = table.find(macCode);
    // A code without an entry gives nullopt rather than a zero mask.
    if (it == table.end()) return std::nullopt;
    return it->second;
}

std::uint64_t macFlags(Modifiers modifiers) {
    CGEventFlags flags = 0;
    for (Modifier m : allModifiers) {
        // Shift and Meta held give the shift and command masks combined; with nothing held the
        // result stays 0.
        if (modifiers.has(m)) flags |= maskOf(m);
    }
    return flags;
}

}  // namespace vornik
