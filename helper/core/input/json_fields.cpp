/*
 * Looks up one member of a JSON object and converts it only if its type fits, so callers test one
 * empty result for missing, mistyped and non-object input alike. The field readers share one
 * lookup, and integerField passes floating-point numbers through truncateToInt64.
 */
#include "core/input/json_fields.h"

#include <cmath>
#include <limits>

namespace vornik {

namespace {

// The result points into the object, so it is valid only while that member stays in place.
const nlohmann::json* member(const nlohmann::json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

}  // namespace

std::int64_t truncateToInt64(double value) {
    constexpr double limit = 0x1p63;  // 2^63, the first double outside the signed range
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(value)) return 0;
    if (value >= limit) return std::numeric_limits<std::int64_t>::max();
    // -2^63 itself fits, hence the strict comparison.
    if (value < -limit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

std::optional<double> numberField(const nlohmann::json& object, std::string_view key) {
    const nlohmann::json* value = member(object, key);
    if (value == nullptr || !value->is_number()) return std::nullopt;
    return value->get<double>();
}

std::optional<std::int64_t> integerField(const nlohmann::json& object, std::string_view key) {
    const nlohmann::json* value = member(object, key);
    if (value == nullptr || !value->is_number()) return std::nullopt;
    // The library counts unsigned values as integers too, so they are kept out here and clamped
    // below: 2^63 becomes 2^63 - 1 instead of turning negative.
    if (value->is_number_integer() && !value->is_number_unsigned()) {
        return value->get<std::int64_t>();
    }
    if (value->is_number_unsigned()) {
        constexpr auto max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
        const auto u = value->get<std::uint64_t>();
        return u > max ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(u);
    }
    return truncateToInt64(value->get<double>());
}

const std::string* stringField(const nlohmann::json& object, std::string_view key) {
    const nlohmann::json* value = member(object, key);
    if (value == nullptr || !value->is_string()) return nullptr;
    return value->get_ptr<const std::string*>();
}

std::optional<bool> boolField(const nlohmann::json& object, std::string_view key) {
    const nlohmann::json* value = member(object, key);
    if (value == nullptr || !value->is_boolean()) return std::nullopt;
    return value->get<bool>();
}

}  // namespace vornik
