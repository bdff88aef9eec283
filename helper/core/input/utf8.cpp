/*
 * Decodes one sequence per pass: the lead byte gives the length and the first bits, each
 * continuation byte adds six more, and one bad sequence discards the whole result. Empty text
 * yields an empty string, not absence.
 */
#include "core/input/utf8.h"

#include <cstdint>

namespace vornik {

std::optional<std::u32string> decodeUtf8(std::string_view text) {
    std::u32string points;
    points.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<std::uint8_t>(text[i]);
        std::size_t length = 0;
        char32_t point = 0;
        char32_t smallest = 0;  // below it the form is overlong
        if (lead < 0x80) {
            length = 1;
            point = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            point = lead & 0x1Fu;
            smallest = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            point = lead & 0x0Fu;
            smallest = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            point = lead & 0x07u;
            smallest = 0x10000;
        } else {
            return std::nullopt;
        }
        // Checked before the continuation bytes are read, so a sequence cut off at the end never
        // reads past the text.
        if (text.size() - i < length) return std::nullopt;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<std::uint8_t>(text[i + k]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            // For E2 82 AC the point grows from 0x2 to 0x82 to 0x20AC.
            point = (point << 6) | (next & 0x3Fu);
        }
        const bool surrogate = point >= 0xD800 && point <= 0xDFFF;
        // C0 80 decodes to 0, which is below 0x80 and so is refused as overlong.
        if (point < smallest || surrogate || point > 0x10FFFF) return std::nullopt;
        points.push_back(point);
        i += length;
    }
    return points;
}

}  // namespace vornik
