/*
 * Checks how typed text is split into user-perceived characters and how the numeric ones are
 * picked out for a reference number. Both functions return pieces of text, which the tests count
 * and then join to compare with what should be kept.
 */
#include "core/session/reference_code.h"

#include <gtest/gtest.h>

namespace vornik {
namespace {

std::string joined(const std::vector<std::string_view>& parts) {
    std::string text;
    for (std::string_view part : parts) text += part;
    return text;
}

TEST(NumericCharacters, KeepsNumbersAsTyped) {
    struct Row {
        const char* typed;
        std::size_t count;
        std::string kept;
    };
    // Counts are of characters, not bytes: six fullwidth digits take 18 bytes in UTF-8. Five or
    // seven digits pass through unchanged, so a caller has to check the length itself.
    const Row rows[] = {
        {"123456", 6, "123456"},
        {"123 456", 6, "123456"},
        {"  123-456 ", 6, "123456"},
        {"12345", 5, "12345"},
        {"1234567", 7, "1234567"},
        {"\uFF11\uFF12\uFF13\uFF14\uFF15\uFF16", 6, "\uFF11\uFF12\uFF13\uFF14\uFF15\uFF16"},
        {"\u0661\u0662\u0663 \u0664\u0665\u0666", 6, "\u0661\u0662\u0663\u0664\u0665\u0666"},
        {"\u2460\u2461\u2462\u2463\u2464\u2465", 6, "\u2460\u2461\u2462\u2463\u2464\u2465"},
        {"\u00BD\u2167", 2, "\u00BD\u2167"},
        // a digit with a combining mark is one character, kept whole
        {"1\u0301 23456", 6, "1\u030123456"},
        {"abc123def456", 6, "123456"},
        {"", 0, ""},
        {"\xff"
         "123456",
         6, "123456"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        const auto kept = numericCharacters(row.typed);
        EXPECT_EQ(kept.size(), row.count);
        EXPECT_EQ(joined(kept), row.kept);
    }
}

TEST(Graphemes, CountsUserPerceivedCharacters) {
    EXPECT_EQ(graphemes("e\u0301").size(), 1u);
    EXPECT_EQ(graphemes("\U0001F44D\U0001F3FD!").size(), 2u);
    EXPECT_EQ(graphemes("\r\n").size(), 1u);
    // The literal is split because b is a hex digit and would extend the \xff escape. The invalid
    // byte is kept here, while numericCharacters drops it.
    EXPECT_EQ(joined(graphemes("a\xff"
                               "b")),
              "a\xff"
              "b");
}

}  // namespace
}  // namespace vornik
