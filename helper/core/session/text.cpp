/*
 * Turns a Text into plain English: english writes the count over each %Ln first, then leaves the
 * numbered arguments to fill.
 */
#include "core/session/text.h"

#include <cstddef>

namespace vornik::text {

Text outside(std::string words) {
    // The words travel as an argument, not as the pattern, so a "%1" inside them is not filled.
    return Text("%1", {std::move(words)});
}

std::string fill(std::string_view pattern, const std::vector<std::string>& args) {
    std::string filled;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        // One digit is read, so "%12" is the first argument followed by "2"; a "%" at the very end
        // is copied.
        if (c == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            const auto index = static_cast<std::size_t>(pattern[i + 1] - '1');
            if (index < args.size()) {
                filled += args[index];
                ++i;
                continue;
            }
        }
        filled += c;
    }
    return filled;
}

std::string english(const Text& text) {
    std::string pattern = text.source;
    // Done before fill, so an argument that holds "%Ln" keeps it.
    if (text.count) {
        const std::string number = std::to_string(*text.count);
        constexpr std::string_view place = "%Ln";
        for (std::size_t at = pattern.find(place); at != std::string::npos;
             at = pattern.find(place, at + number.size())) {
            pattern.replace(at, place.size(), number);
        }
    }
    return fill(pattern, text.args);
}

}  // namespace vornik::text
