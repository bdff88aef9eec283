/*
 * Checks how single fields are read out of parsed JSON that may hold anything. The cases parse a
 * small text and ask for one key: a missing key, a value of another type or a document that is not
 * an object has to read as absent, not throw or be converted. Integers have the further rule that
 * a number outside the int64 range is clamped to the nearer limit.
 */
#include "core/input/json_fields.h"

#include <limits>

#include <gtest/gtest.h>

namespace vornik {
namespace {

using nlohmann::json;

constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t int64Min = std::numeric_limits<std::int64_t>::min();

TEST(JsonFields, IntegerIsCutTowardZeroAndClamped) {
    struct Row {
        const char* text;
        std::optional<std::int64_t> expected;
    };
    // 9223372036854775808 is one above the int64 maximum, so it fits only an unsigned integer, and
    // 9.3e18 is a double beyond the limit. Both must clamp to int64Max; a plain cast could turn
    // the first into a negative number.
    const Row rows[] = {
        {R"({"b": 3})", 3},
        {R"({"b": 2.9})", 2},
        {R"({"b": -2.9})", -2},
        {R"({"b": -0.5})", 0},
        {R"({"b": 1e300})", int64Max},
        {R"({"b": -1e300})", int64Min},
        {R"({"b": 9223372036854775807})", int64Max},
        {R"({"b": 9223372036854775808})", int64Max},
        {R"({"b": 18446744073709551615})", int64Max},
        {R"({"b": -9223372036854775808})", int64Min},
        {R"({"b": 9.3e18})", int64Max},
        {R"({"b": "3"})", std::nullopt},
        {R"({"b": true})", std::nullopt},
        {R"({"b": null})", std::nullopt},
        {R"({"b": [1]})", std::nullopt},
        {R"({})", std::nullopt},
        {R"([1, 2])", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(integerField(json::parse(row.text), "b"), row.expected);
    }
}

TEST(JsonFields, NonFiniteDoubles) {
    // Casting NaN or an infinity to an integer is undefined behaviour in C++, so these values need
    // a result chosen before the cast.
    EXPECT_EQ(truncateToInt64(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(truncateToInt64(std::numeric_limits<double>::infinity()), int64Max);
    EXPECT_EQ(truncateToInt64(-std::numeric_limits<double>::infinity()), int64Min);
}

TEST(JsonFields, OtherTypesReadAsAbsent) {
    const json object = json::parse(R"({"n": 1.5, "s": "text", "t": true, "ns": "1.5", "sn": 1})");
    EXPECT_EQ(numberField(object, "n"), 1.5);
    EXPECT_EQ(numberField(object, "sn"), 1.0);
    EXPECT_EQ(numberField(object, "ns"), std::nullopt);
    EXPECT_EQ(numberField(object, "t"), std::nullopt);
    // ASSERT, since the next line dereferences the pointer.
    ASSERT_NE(stringField(object, "s"), nullptr);
    EXPECT_EQ(*stringField(object, "s"), "text");
    EXPECT_EQ(stringField(object, "sn"), nullptr);
    EXPECT_EQ(boolField(object, "t"), true);
    EXPECT_EQ(boolField(object, "sn"), std::nullopt);
    EXPECT_EQ(boolField(object, "missing"), std::nullopt);
    EXPECT_EQ(numberField(json("not an object"), "n"), std::nullopt);
}

}  // namespace
}  // namespace vornik
