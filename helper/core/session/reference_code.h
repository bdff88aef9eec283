#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vornik {

// The user-perceived characters (extended grapheme clusters) of UTF-8 text, in order.
// Bytes that are not UTF-8 form characters of their own.
std::vector<std::string_view> graphemes(std::string_view text);

// The numeric characters of typed text, in order, each kept as typed: a character counts when
// its first scalar has a Unicode numeric type (digits of every script, fractions, Roman
// numerals, circled numbers).
std::vector<std::string_view> numericCharacters(std::string_view text);

}  // namespace vornik
