#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Marks an English text for the translators' tools; the core keeps it as it is and the window
// looks up its translation. The core has no Qt, so it cannot translate: it hands out the text's
// identity (its English source) with the values that fill it, and the window translates.
#define VORNIK_TEXT(source) source
// The same for a text with a count, whose translation has a form per plural class of it.
#define VORNIK_TEXT_N(source) source

namespace vornik {

// A text as the person is to read it: the English source, which is also what identifies its
// translation, with %1, %2, ... for `args` and %Ln for `count`, which the window writes in the
// locale's digits.
struct Text {
    Text() = default;
    Text(std::string_view s) : source(s) {}
    Text(const char* s) : source(s) {}
    Text(std::string_view s, std::vector<std::string> a, std::optional<int> n = std::nullopt)
        : source(s), args(std::move(a)), count(n) {}

    bool empty() const { return source.empty(); }

    std::string source;
    std::vector<std::string> args;
    std::optional<int> count;
    friend bool operator==(const Text&, const Text&) = default;
};

namespace text {

// A text that comes from outside (the service's words): shown as it is, never translated.
Text outside(std::string words);

// `pattern` with each %1..%9 replaced by its argument in one pass, so an argument that holds
// "%2" stays as it is; a number with no argument stays too.
std::string fill(std::string_view pattern, const std::vector<std::string>& args);

// The text in English, as it reads with no translation.
std::string english(const Text& text);

}  // namespace text

}  // namespace vornik
