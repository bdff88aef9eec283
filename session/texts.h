#pragma once

#include <string>
#include <string_view>

namespace vornik::text {

// How the texts name the person's computer: "this Mac" on the macOS build, "this computer"
// on every other.
std::string_view thisComputer();

inline constexpr std::string_view cantReach =
    "Can't reach Vornik. Check your internet connection and try again.";
inline constexpr std::string_view connectionLost =
    "The connection to Vornik was lost, so control stopped.";
inline constexpr std::string_view needsSixDigits = "The reference number has 6 digits.";
inline constexpr std::string_view declined = "You didn't allow control. Nothing was changed.";
inline constexpr std::string_view stopped = "You stopped control.";

// The sentence for the reason code of the service's "unbound".
std::string reasonText(std::string_view reason, std::string_view tech);

// The offer screen's title and explanation; `code` as it is to be shown.
std::string wantsToControl(std::string_view tech);
std::string offerExplanation(std::string_view tech, std::string_view customer,
                             std::string_view code);
// The active screen's title.
std::string isControlling(std::string_view tech);

}  // namespace vornik::text
