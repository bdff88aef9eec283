#pragma once

#include <array>
#include <string_view>

// The names of the kinds of input event inside "input", the "t" of each; the helper's
// protocol table lists them, and a test holds them to protocol/protocol.md.
namespace vornik::input::kind {

inline constexpr std::string_view move = "move";
inline constexpr std::string_view down = "down";
inline constexpr std::string_view up = "up";
inline constexpr std::string_view wheel = "wheel";
inline constexpr std::string_view key = "key";
inline constexpr std::string_view text = "text";

inline constexpr std::array all{move, down, up, wheel, key, text};

}  // namespace vornik::input::kind
