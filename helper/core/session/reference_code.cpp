/*
 * Splits UTF-8 text into user-perceived characters with ICU and picks out the numeric ones.
 * numericCharacters walks the result of graphemes and tests the first scalar of each piece. The
 * returned views point into the caller's text, which must outlive them.
 */
#include "core/session/reference_code.h"

#include <memory>

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

namespace vornik {

namespace {

struct BreakIteratorCloser {
    void operator()(UBreakIterator* iterator) const { ubrk_close(iterator); }
};
struct TextCloser {
    void operator()(UText* text) const { utext_close(text); }
};

UChar32 firstScalar(std::string_view character) {
    UChar32 scalar = 0;
    std::int32_t offset = 0;
    const auto length = static_cast<std::int32_t>(character.size());
    U8_NEXT(reinterpret_cast<const std::uint8_t*>(character.data()), offset, length, scalar);
    return scalar;
}

bool isNumeric(std::string_view character) {
    const UChar32 scalar = firstScalar(character);
    // U8_NEXT yields a negative scalar for malformed bytes, which therefore never count as
    // numeric.
    return scalar >= 0 && u_getIntPropertyValue(scalar, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

}  // namespace

std::vector<std::string_view> graphemes(std::string_view text) {
    std::vector<std::string_view> result;
    if (text.empty()) return result;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UText, TextCloser> utext(
        utext_openUTF8(nullptr, text.data(), static_cast<std::int64_t>(text.size()), &status));
    std::unique_ptr<UBreakIterator, BreakIteratorCloser> iterator(
        ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status));
    // If ICU cannot set up the iterator, the whole text counts as one character, so
    // numericCharacters then finds at most one.
    if (U_FAILURE(status)) return {text};
    ubrk_setUText(iterator.get(), utext.get(), &status);
    if (U_FAILURE(status)) return {text};
    // Boundaries are byte offsets into the UTF-8 text.
    std::int32_t start = ubrk_first(iterator.get());
    for (std::int32_t end = ubrk_next(iterator.get()); end != UBRK_DONE;
         start = end, end = ubrk_next(iterator.get())) {
        result.push_back(
            text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
    }
    return result;
}

std::vector<std::string_view> numericCharacters(std::string_view text) {
    std::vector<std::string_view> result;
    // "1½a2" gives "1", "½" and "2"; a digit with a combining mark stays one piece.
    for (std::string_view character : graphemes(text)) {
        if (isNumeric(character)) result.push_back(character);
    }
    return result;
}

}  // namespace vornik
