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
using input::Wheel;
using nlohmann::json;

constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();
// The key of a row of the table, found without the lookup under test.
KeyId rowNamed(std::string_view name) {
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
        EXPECT_EQ(readInputEvent(json::parse(row.event)), row.expected);
    }
}

}  // namespace
}  // namespace vornik
