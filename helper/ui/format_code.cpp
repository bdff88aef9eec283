/*
 * Splits a code into characters and rejoins exactly six of them around one space.
 */
#include "ui/format_code.h"

#include <vector>

#include "core/session/reference_code.h"

namespace vornik {

std::string formatCode(std::string_view code) {
    const std::vector<std::string_view> characters = graphemes(code);
    // Counts split characters, not bytes, so multi-byte text of six characters is still grouped.
    if (characters.size() != 6) return std::string(code);
    std::string grouped;
    for (std::size_t i = 0; i < characters.size(); ++i) {
        if (i == 3) grouped += ' ';
        grouped += characters[i];
    }
    return grouped;
}

}  // namespace vornik
