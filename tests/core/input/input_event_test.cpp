/*
 * Checks how a JSON message from the browser becomes an input event, or nothing when it cannot be
 * used. The first table covers pointer, wheel and key messages, where a member that is missing or
 * of the wrong type takes a default, and an unknown type or key name rejects the message. The
 * second covers text, which loses its control characters but is refused whole when it is too long
 * or not valid UTF-8. Expected keys come straight from the key table, so a broken lookup cannot
 * confirm itself.
 */
#include "core/input/input_event.h"

#include <algorithm>
#include <limits>
#include <string_view>

#include <gtest/gtest.h>

#include "core/input/key_codes.h"

namespace vornik {
namespace {

using input::Button;
using input::Key;
using input::Move;
using input::Text;
using input::Wheel;
using nlohmann::json;

constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();
// The key of a row of the table, found without the lookup under test.
KeyId rowNamed(std::string_view name) {
    // A KeyId is the index of the key's row, so the distance from the start is the id. The name
    // must be in the table: for an unknown one std::ranges::find returns the end, and the id would
    // point past the last row without any error.
    const auto row = std::ranges::find(keyRows, name, &KeyRow::name);
    return KeyId{static_cast<std::uint8_t>(row - keyRows.begin())};
}

const KeyId keyA = rowNamed("KeyA");
const KeyId shiftLeft = rowNamed("ShiftLeft");
const KeyId metaLeft = rowNamed("MetaLeft");

TEST(ReadInputEvent, MembersDefaultsAndWrongTypes) {
    struct Row {
        const char* event;
        std::optional<InputEvent> expected;
    };
    // The button number is cut toward zero, so 2.7 gives 2 and -0.5 gives 0. Both 1e300, parsed as
    // a double, and 9223372036854775808, one more than int64Max and parsed as an unsigned integer,
    // stop at int64Max. Types are not converted: "2" and true are no numbers, and 1 is no boolean.
    // OSLeft is a second name for MetaLeft, while the case of a name or type must match exactly.
    const Row rows[] = {
        // "move" reads "x" and "y"; out-of-range values are left for the mapping to clamp.
        {R"({"t": "move", "x": 0.25, "y": 0.75})", Move{{0.25, 0.75}}},
        {R"({"t": "move", "x": 1, "y": 0})", Move{{1, 0}}},
        {R"({"t": "move", "x": -3, "y": 7})", Move{{-3, 7}}},
        {R"({"t": "move", "x": 1e308, "y": -1e308})", Move{{1e308, -1e308}}},
        {R"({"t": "move"})", Move{{0, 0}}},
        {R"({"t": "move", "x": 0.25})", Move{{0.25, 0}}},
        {R"({"t": "move", "x": "0.5", "y": 1})", Move{{0, 1}}},
        {R"({"t": "move", "x": true, "y": null})", Move{{0, 0}}},
        {R"({"t": "move", "x": [1], "y": {"v": 1}})", Move{{0, 0}}},
        {R"({"t": "move", "x": 0.5, "b": 2, "dx": 5, "code": "KeyA", "down": true})",
         Move{{0.5, 0}}},
        // "down" and "up" read "b", cut toward zero and clamped, and the position.
        {R"({"t": "down", "b": 0, "x": 0.1, "y": 0.2})", Button{true, 0, {0.1, 0.2}}},
        {R"({"t": "up", "b": 2, "x": 1, "y": 1})", Button{false, 2, {1, 1}}},
        {R"({"t": "down"})", Button{true, 0, {0, 0}}},
        {R"({"t": "up"})", Button{false, 0, {0, 0}}},
        {R"({"t": "down", "b": 2.7})", Button{true, 2, {}}},
        {R"({"t": "down", "b": -1.5})", Button{true, -1, {}}},
        {R"({"t": "down", "b": -0.5})", Button{true, 0, {}}},
        {R"({"t": "down", "b": 1e300})", Button{true, int64Max, {}}},
        {R"({"t": "down", "b": 9223372036854775808})", Button{true, int64Max, {}}},
        {R"({"t": "down", "b": "2"})", Button{true, 0, {}}},
        {R"({"t": "down", "b": true})", Button{true, 0, {}}},
        {R"({"t": "up", "b": 3, "x": "1", "y": false})", Button{false, 3, {0, 0}}},
        {R"({"t": "down", "b": 1, "dx": 4, "down": false})", Button{true, 1, {}}},
        // "wheel" reads "dx" and "dy" and no position.
        {R"({"t": "wheel", "dx": 120, "dy": -53})", Wheel{120, -53}},
        {R"({"t": "wheel", "dy": 2.5})", Wheel{0, 2.5}},
        {R"({"t": "wheel"})", Wheel{0, 0}},
        {R"({"t": "wheel", "dx": "5", "dy": true})", Wheel{0, 0}},
        {R"({"t": "wheel", "dx": null, "dy": [1]})", Wheel{0, 0}},
        {R"({"t": "wheel", "dy": 1, "x": 0.5, "y": 0.5})", Wheel{0, 1}},
        // "key" reads "code", looked up by its exact name, and "down".
        {R"({"t": "key", "code": "KeyA", "down": true})", Key{keyA, true}},
        {R"({"t": "key", "code": "ShiftLeft", "down": false})", Key{shiftLeft, false}},
        {R"({"t": "key", "code": "MetaLeft", "down": true})", Key{metaLeft, true}},
        {R"({"t": "key", "code": "OSLeft", "down": true})", Key{metaLeft, true}},
        {R"({"t": "key", "code": "KeyA"})", Key{keyA, false}},
        {R"({"t": "key", "code": "KeyA", "down": "true"})", Key{keyA, false}},
        {R"({"t": "key", "code": "KeyA", "down": 1})", Key{keyA, false}},
        {R"({"t": "key", "code": "KeyA", "down": null})", Key{keyA, false}},
        {R"({"t": "key", "code": "KeyA", "down": true, "x": 1, "b": 2})", Key{keyA, true}},
        // Events that cannot be used.
        {R"({"t": "key", "code": "keya", "down": true})", std::nullopt},
        {R"({"t": "key", "code": "F21", "down": true})", std::nullopt},
        {R"({"t": "key", "code": "", "down": true})", std::nullopt},
        {R"({"t": "key", "down": true})", std::nullopt},
        {R"({"t": "key", "code": 0, "down": true})", std::nullopt},
        {R"({"t": "key", "code": null, "down": true})", std::nullopt},
        {R"({"t": "Move", "x": 1})", std::nullopt},
        {R"({"t": "DOWN", "b": 0})", std::nullopt},
        {R"({"t": "move ", "x": 1})", std::nullopt},
        {R"({"t": "click"})", std::nullopt},
        {R"({"t": 1})", std::nullopt},
        {R"({"t": null})", std::nullopt},
        {R"({"t": ["move"]})", std::nullopt},
        {R"({"x": 0.5, "y": 0.5})", std::nullopt},
        {R"({})", std::nullopt},
        {R"([{"t": "move"}])", std::nullopt},
        {R"("move")", std::nullopt},
        {R"(null)", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.event);
        // json::parse throws on malformed text, so each row must be valid JSON. The rows with an
        // array, a string or null at the top reach readInputEvent and test its own check for an
        // object.
        EXPECT_EQ(readInputEvent(json::parse(row.event)), row.expected);
    }
}

TEST(ReadInputEvent, TextKeepsWhatCanBeTyped) {
    struct Row {
        const char* what;
        json event;
        std::optional<InputEvent> expected;
    };
    // Builds the message directly instead of parsing it, because json::parse itself refuses
    // invalid UTF-8 and the broken strings would never reach readInputEvent.
    const auto text = [](std::string s) { return json{{"t", "text"}, {"s", std::move(s)}}; };
    // Controls are dropped one by one, so CR LF becomes a single newline, while one bad sequence
    // refuses the whole text. The bad ones include C0 AF, a two-byte form of the slash, ED A0 80,
    // which is U+D800, and F4 90 80 80, which is U+110000. Some literals are split because a hex
    // escape takes every hex digit after it: "\x01a" would be one character.
    const Row rows[] = {
        {"plain", text("Grüße, ½ ✓ 123"), Text{U"Grüße, ½ ✓ 123"}},
        {"newline and tab stay", text("a\tb\n"), Text{U"a\tb\n"}},
        {"CR LF gives one newline", text("a\r\nb"), Text{U"a\nb"}},
        {"C0, DEL and C1 controls go", text("\x01" "a\x1b\x7f" "b\u0085\u009f" "c\0"),
         Text{U"abc"}},
        {"beyond the basic plane", text("\U0001F600x"), Text{U"\U0001F600x"}},
        {"format characters stay", text("\U0001F469\u200D\U0001F4BB"),
         Text{U"\U0001F469\u200D\U0001F4BB"}},
        {"empty", text(""), Text{}},
        {"only controls", text("\x07\x08"), Text{}},
        {"no s", json{{"t", "text"}}, Text{}},
        {"s of another type", json{{"t", "text"}, {"s", 5}}, Text{}},
        {"longest", text(std::string(input::maxTextLength, 'x')),
         Text{std::u32string(input::maxTextLength, U'x')}},
        {"longest, counted in characters", text(std::string(input::maxTextLength / 2, 'x') +
                                                [] {
                                                    // ß takes two bytes in UTF-8, so the whole text has
                                                    // about one and a half times as many bytes as
                                                    // characters, and a limit counted in bytes would
                                                    // refuse it. It is appended in a loop because the
                                                    // std::string constructor repeats a single byte.
                                                    std::string s;
                                                    for (std::size_t i = 0;
                                                         i < input::maxTextLength / 2; ++i)
                                                        s += "ß";
                                                    return s;
                                                }()),
         Text{std::u32string(input::maxTextLength / 2, U'x') +
              std::u32string(input::maxTextLength / 2, U'ß')}},
        {"too long", text(std::string(input::maxTextLength + 1, 'x')), std::nullopt},
        // Controls count: the limit is on what was sent.
        {"too long with controls", text(std::string(input::maxTextLength, 'x') + "\r"),
         std::nullopt},
        {"cut sequence", text("a\xC3"), std::nullopt},
        {"stray continuation", text("\x80" "a"), std::nullopt},
        {"overlong slash", text("\xC0\xAF"), std::nullopt},
        {"overlong three bytes", text("\xE0\x80\xAF"), std::nullopt},
        {"surrogate", text("\xED\xA0\x80"), std::nullopt},
        {"beyond U+10FFFF", text("\xF4\x90\x80\x80"), std::nullopt},
        {"not a lead byte", text("\xFF"), std::nullopt},
    };
    for (const Row& row : rows) {
        // The label stands in for the message, because dump() throws by default on the invalid
        // UTF-8 that some rows hold.
        SCOPED_TRACE(row.what);
        EXPECT_EQ(readInputEvent(row.event), row.expected);
    }
}

}  // namespace
}  // namespace vornik
