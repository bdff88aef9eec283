#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace vornik {

// Lenient reading of members of JSON objects from outside: a member that is missing or of
// another JSON type reads as absent, and nothing throws. Numbers are never made from strings.

std::optional<double> numberField(const nlohmann::json& object, std::string_view key);
// A number cut toward zero and clamped to the signed 64-bit range; NaN reads as 0.
std::optional<std::int64_t> integerField(const nlohmann::json& object, std::string_view key);
const std::string* stringField(const nlohmann::json& object, std::string_view key);
std::optional<bool> boolField(const nlohmann::json& object, std::string_view key);

std::int64_t truncateToInt64(double value);

}  // namespace vornik
