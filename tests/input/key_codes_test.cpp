/*
 * Checks the table that maps key names to virtual key codes, modifier masks and evdev codes. Some
 * tests walk whole tables for rules that every row must meet, and one looks up chosen names,
 * unknown ones included. The lookups chain as in use: a name gives a code, and the code gives a
 * mask.
 */
#include "input/key_codes.h"

#include <map>
#include <set>

#include <gtest/gtest.h>

namespace vornik {
namespace {

// Two codes have two names each: MetaLeft and OSLeft share 55, MetaRight and OSRight share 54.
// That is why 112 names give 110 codes.
TEST(KeyCodes, TableShape) {
    EXPECT_EQ(macKeyCodes().size(), 112u);
    std::set<std::uint16_t> codes;
    for (const auto& [name, code] : macKeyCodes()) codes.insert(code);
    EXPECT_EQ(codes.size(), 110u);

    // Codes within the range that no name may lead to.
    const std::set<std::uint16_t> unnamed{52, 63, 66, 68,  70,  72,  73,  74, 77,
                                          93, 94, 95, 102, 104, 108, 110, 112};
    for (std::uint16_t code : codes) {
        EXPECT_LE(code, 126) << code;
        EXPECT_FALSE(unnamed.contains(code)) << code;
    }
}

TEST(KeyCodes, EveryModifierHasAName) {
    EXPECT_EQ(modifierFlags().size(), 8u);
    for (const auto& [code, mask] : modifierFlags()) {
        // The lambda copies the code into a capture of its own, because C++17 does not let a
        // structured binding be captured directly.
        const bool named =
            std::any_of(macKeyCodes().begin(), macKeyCodes().end(),
                        [code = code](const auto& entry) { return entry.second == code; });
        EXPECT_TRUE(named) << code;
    }
}

// Names must match exactly, case included. Code 0 is a found key and differs from an empty result.
TEST(KeyCodes, Lookups) {
    struct Row {
        const char* name;
        std::optional<std::uint16_t> code;
        std::optional<std::uint64_t> mask;
    };
    const Row rows[] = {
        {"KeyA", 0, std::nullopt},
        {"keya", std::nullopt, std::nullopt},
        {"KEYA", std::nullopt, std::nullopt},
        {"MetaLeft", 55, flagMaskCommand},
        {"OSLeft", 55, flagMaskCommand},
        {"MetaRight", 54, flagMaskCommand},
        {"OSRight", 54, flagMaskCommand},
        {"ShiftLeft", 56, flagMaskShift},
        {"ShiftRight", 60, flagMaskShift},
        {"ControlRight", 62, flagMaskControl},
        {"AltLeft", 58, flagMaskAlternate},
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
        const std::optional<std::uint16_t> code = keyCodeFor(row.name);
        EXPECT_EQ(code, row.code);
        // A mask is looked up by code, so there is nothing to ask for an unknown name.
        if (code) {
            EXPECT_EQ(modifierMaskFor(*code), row.mask);
        }
    }
    EXPECT_EQ(modifierMaskFor(63), std::nullopt);
}

// Each virtual key code names one physical key, and so one evdev code.
TEST(KeyCodes, EvdevCodesAreOnePerKey) {
    std::map<std::uint16_t, std::uint16_t> evdevOfCode;
    std::map<std::uint16_t, std::uint16_t> codeOfEvdev;
    for (const KeyRow& row : keyRows) {
        // emplace() keeps the entry already there and returns it, so a second row with the same
        // code is compared with the first. The other map checks the opposite direction.
        auto [byCode, newCode] = evdevOfCode.emplace(row.code, row.evdev);
        EXPECT_EQ(byCode->second, row.evdev) << row.name;
        auto [byEvdev, newEvdev] = codeOfEvdev.emplace(row.evdev, row.code);
        EXPECT_EQ(byEvdev->second, row.code) << row.name;
    }
    EXPECT_EQ(evdevCodeFor(63), std::nullopt);
}

}  // namespace
}  // namespace vornik
