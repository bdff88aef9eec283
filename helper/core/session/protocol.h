#pragma once

#include <array>
#include <string_view>

#include "core/input/input_kinds.h"

// The helper's names of the messages and end reasons it exchanges with the service, as
// protocol/protocol.md defines them; a test holds these lists to that document.
namespace vornik::protocol {

namespace type {

inline constexpr std::string_view hello = "hello";
inline constexpr std::string_view code = "code";
inline constexpr std::string_view bind = "bind";
inline constexpr std::string_view decline = "decline";
inline constexpr std::string_view stop = "stop";
inline constexpr std::string_view pointer = "pointer";
inline constexpr std::string_view display = "display";

inline constexpr std::string_view offer = "offer";
inline constexpr std::string_view needCode = "need-code";
inline constexpr std::string_view error = "error";
inline constexpr std::string_view bound = "bound";
inline constexpr std::string_view input = "input";
inline constexpr std::string_view unbound = "unbound";

}  // namespace type

inline constexpr std::array sentTypes{type::hello, type::code,    type::bind,   type::decline,
                                      type::stop,  type::pointer, type::display};
inline constexpr std::array receivedTypes{type::offer, type::needCode, type::error,
                                          type::bound, type::input,    type::unbound};

// The kinds of input event inside "input" that the helper reads.
inline constexpr auto inputKinds = input::kind::all;

// The codes of "unbound" that the helper tells apart; any other ends with the plain sentence.
namespace reason {

inline constexpr std::string_view techStopped = "tech-stopped";
inline constexpr std::string_view customerStopped = "customer-stopped";
inline constexpr std::string_view techLeft = "tech-left";
inline constexpr std::string_view customerOffline = "customer-offline";
inline constexpr std::string_view customerStoppedSharing = "customer-stopped-sharing";
inline constexpr std::string_view customerReloaded = "customer-reloaded";
inline constexpr std::string_view expired = "expired";
inline constexpr std::string_view ended = "ended";
inline constexpr std::string_view closedByTech = "closed-by-tech";

}  // namespace reason

inline constexpr std::array knownReasons{
    reason::techStopped,
    reason::customerStopped,
    reason::techLeft,
    reason::customerOffline,
    reason::customerStoppedSharing,
    reason::customerReloaded,
    reason::expired,
    reason::ended,
    reason::closedByTech,
};

}  // namespace vornik::protocol
