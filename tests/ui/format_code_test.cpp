/*
 * Checks that formatCode puts a space after the third character of a code of exactly six
 * characters and returns codes of other lengths unchanged.
 */
#include "ui/format_code.h"

#include <gtest/gtest.h>

#include "support/param_name.h"

namespace vornik {
namespace {

struct FormatCase {
    std::string name;
    std::string code;
    std::string shown;
    friend void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }
};

class FormatCodeTest : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatCodeTest, GroupsExactlySixCharacters) {
    EXPECT_EQ(formatCode(GetParam().code), GetParam().shown);
}

// Length counts characters as a reader sees them, not code points or bytes. "1234e" with a
// combining acute has six code points but five characters, so it stays whole.
INSTANTIATE_TEST_SUITE_P(
    Codes, FormatCodeTest,
    testing::Values(FormatCase{"sixDigits", "123456", "123 456"},
                    FormatCase{"sixLetters", "abcdef", "abc def"},
                    FormatCase{"five", "12345", "12345"}, FormatCase{"seven", "1234567", "1234567"},
                    FormatCase{"empty", "", ""},
                    // "e" with a combining acute is one character: the space follows it.
                    FormatCase{"combiningAccentAmongSix", "12e\u0301456", "12e\u0301 456"},
                    FormatCase{"sixScalarsFiveCharacters", "1234e\u0301", "1234e\u0301"},
                    FormatCase{"sixNonAsciiDigits", "١٢٣٤٥٦", "١٢٣ ٤٥٦"}),
    paramName<FormatCase>);

}  // namespace
}  // namespace vornik
