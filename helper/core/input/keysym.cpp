/*
 * Maps U+00E9 to 0xE9 and U+20AC to 0x010020AC; control characters such as U+000A also get the
 * offset.
 */
#include "core/input/keysym.h"

namespace vornik {

std::uint32_t keysymOf(char32_t character) {
    const bool latin1 = (character >= 0x20 && character <= 0x7E) ||
                        (character >= 0xA0 && character <= 0xFF);
    return latin1 ? static_cast<std::uint32_t>(character)
                  : 0x01000000u + static_cast<std::uint32_t>(character);
}

}  // namespace vornik
