#pragma once

#include <cstdint>

namespace vornik {

// The XKB keysym of a printable character, as X11 and Wayland desktops name it: Latin-1
// characters are their own keysyms, every other character its Unicode keysym, 0x01000000 plus
// its code point.
std::uint32_t keysymOf(char32_t character);

}  // namespace vornik
