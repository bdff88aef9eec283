#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vornik {

// The endpoint the helper connects to: `override` (the value of VORNIK_SERVER) when it is a
// wss URL, or a ws URL to this machine; otherwise wss://<defaultHost>/ws/helper. Remote
// control never travels in clear text over a network.
std::string serverURL(std::optional<std::string_view> override, std::string_view defaultHost);

}  // namespace vornik
