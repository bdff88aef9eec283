#pragma once

#include <string>
#include <string_view>

namespace vornik {

// A six-character reference number as two groups of three ("123 456"), so it is easy to
// compare with the one in the browser; any other text unchanged.
std::string formatCode(std::string_view code);

}  // namespace vornik
