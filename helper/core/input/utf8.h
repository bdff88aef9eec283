#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vornik {

// The code points of UTF-8 text; absent when it is not well-formed: a stray or missing
// continuation byte, an overlong form, a surrogate or a value beyond U+10FFFF.
std::optional<std::u32string> decodeUtf8(std::string_view text);

}  // namespace vornik
