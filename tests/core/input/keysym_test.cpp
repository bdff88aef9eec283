/*
 * Checks that keysymOf gives a Latin-1 character its own code and adds 0x1000000 to the code point
 * of later ones, as X11 does for Unicode: U+00FF stays 0xFF, while U+0100 becomes 0x1000100.
 */
#include "core/input/keysym.h"

#include <gtest/gtest.h>

namespace vornik {
namespace {

TEST(Keysym, LatinOneAsItselfAndTheRestAsUnicode) {
    const struct {
        char32_t character;
        std::uint32_t keysym;
    } rows[] = {
        {U' ', 0x20},          {U'a', 0x61},          {U'~', 0x7E},
        {U'\u00A0', 0xA0},     {U'\u00BD', 0xBD},     {U'\u00DF', 0xDF},
        {U'\u00FC', 0xFC},     {U'\u00FF', 0xFF},     {U'\u0100', 0x1000100},
        {U'\u20AC', 0x10020AC}, {U'\u2713', 0x1002713}, {U'\U0001F600', 0x101F600},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(static_cast<std::uint32_t>(row.character));
        EXPECT_EQ(keysymOf(row.character), row.keysym);
    }
}

}  // namespace
}  // namespace vornik
