/*
 * Checks the table of key names and macOS key codes, the table that gives modifier codes their
 * event flags, and the conversion of held modifiers into those flags. The first two tests hold the
 * tables' size and their agreement with each other. The other two compare single names and sets of
 * modifiers with values written out here, so a changed entry shows up by itself.
 */
#include "adapters/mac/mac_key_codes.h"

#include <algorithm>
#include <optional>
#include <set>

#include <gtest/gtest.h>

namespace vornik {
namespace {

// Each flag is one bit, from bit 17 to bit 20, so flags join with `|`: shift and command together
// are 0x120000.
constexpr std::uint64_t shift = 0x20000;
constexpr std::uint64_t control = 0x40000;
constexpr std::uint64_t alternate = 0x80000;
constexpr std::uint64_t command = 0x100000;

TEST(MacKeyCodes, TableShape) {
    EXPECT_EQ(macKeyCodes().size(), 113u);
    std::set<std::uint16_t> codes;
    for (const auto& [name, code] : macKeyCodes()) codes.insert(code);
    // Fewer codes than names, since some names share a code: MetaLeft and OSLeft are both 55,
    // MetaRight and OSRight both 54.
    EXPECT_EQ(codes.size(), 110u);

    // Codes 0 to 126 are 127 values; without these 17, 110 remain. As the table has 110 distinct
    // codes, the checks below also prove that no other code in the range lacks a name.
    const std::set<std::uint16_t> unnamed{52, 63, 66, 68,  70,  72,  73,  74, 77,
                                          93, 94, 95, 102, 104, 108, 110, 112};
    for (std::uint16_t code : codes) {
        EXPECT_LE(code, 126) << code;
        EXPECT_FALSE(unnamed.contains(code)) << code;
    }
}

TEST(MacKeyCodes, EveryModifierHasAName) {
    EXPECT_EQ(modifierFlags().size(), 8u);
    for (const auto& [code, mask] : modifierFlags()) {
        const bool named =
            std::any_of(macKeyCodes().begin(), macKeyCodes().end(),
                        [code = code](const auto& entry) { return entry.second == code; });
        EXPECT_TRUE(named) << code;
    }
}

TEST(MacKeyCodes, Lookups) {
    struct Row {
        const char* name;
        std::optional<std::uint16_t> code;
        std::optional<std::uint64_t> mask;
    };
    const Row rows[] = {
        {"KeyA", 0, std::nullopt},
        {"keya", std::nullopt, std::nullopt},
        {"KEYA", std::nullopt, std::nullopt},
        {"MetaLeft", 55, command},
        {"OSLeft", 55, command},
        {"MetaRight", 54, command},
        {"OSRight", 54, command},
        {"ShiftLeft", 56, shift},
        {"ShiftRight", 60, shift},
        {"ControlRight", 62, control},
        {"AltLeft", 58, alternate},
        {"CapsLock", 57, std::nullopt},
        {"Enter", 36, std::nullopt},
        {"NumpadEnter", 76, std::nullopt},
        {"Backspace", 51, std::nullopt},
        {"Delete", 117, std::nullopt},
        {"F20", 90, std::nullopt},
        {"F21", std::nullopt, std::nullopt},
        {"ContextMenu", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto entry = macKeyCodes().find(row.name);
        // An optional keeps an unknown name apart from code 0, which is the valid code of KeyA.
        const std::optional<std::uint16_t> code =
            entry == macKeyCodes().end() ? std::nullopt : std::optional(entry->second);
        EXPECT_EQ(code, row.code);
        // A name without a code has no mask to look up, so its row's mask is not compared.
        if (code) {
            EXPECT_EQ(modifierMaskFor(*code), row.mask);
        }
    }
    EXPECT_EQ(modifierMaskFor(63), std::nullopt);
}

TEST(MacKeyCodes, FlagsOfTheModifiersHeld) {
    struct Row {
        std::uint8_t modifiers;
        std::uint64_t flags;
    };
    const auto bit = [](Modifier m) { return Modifiers::bitOf(m); };
    // The last row's `|` yields an int, so it is cast back to fit the eight-bit member without
    // narrowing.
    const Row rows[] = {
        {0, 0},
        {bit(Modifier::Shift), shift},
        {bit(Modifier::Control), control},
        {bit(Modifier::Alt), alternate},
        {bit(Modifier::Meta), command},
        {static_cast<std::uint8_t>(bit(Modifier::Shift) | bit(Modifier::Meta)), shift | command},
    };
    for (const Row& row : rows) EXPECT_EQ(macFlags(Modifiers{row.modifiers}), row.flags);
}

}  // namespace
}  // namespace vornik
