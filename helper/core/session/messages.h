#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "core/input/input_event.h"
#include "ports/geometry.h"

namespace vornik {

// The messages the service sends, read leniently: missing or wrong-typed members take
// their defaults.
namespace message {

struct Offer {
    std::string techName;
    std::string customer;
    std::string code;
};
struct NeedCode {};
struct Error {
    std::string message;
    bool retry = false;
};
struct Bound {
    std::int64_t width = 0;
    std::int64_t height = 0;
    // The display whose marker the customer page saw in the picture.
    std::optional<std::int64_t> marker;
};
struct Input {
    InputEvent event;
};
struct Unbound {
    std::string reason;
};

}  // namespace message

using Incoming = std::variant<message::Offer, message::NeedCode, message::Error, message::Bound,
                              message::Input, message::Unbound>;

// Absent for a frame that cannot be used: not JSON, not an object, no string "type", a kind
// the helper does not know, or an "input" whose "e" is not an event the injector can use.
std::optional<Incoming> readMessage(std::string_view text);

nlohmann::json helloMessage(std::string_view platform, std::string_view version);
nlohmann::json codeMessage(std::string_view code);
nlohmann::json typeOnlyMessage(std::string_view type);
nlohmann::json pointerMessage(double x, double y, bool visible);
// Which display is controlled: "shown" with its size in points, "finding" while markers ask
// the picture, "unknown" when they did not tell (sizes 0).
nlohmann::json displayMessage(std::string_view state, const Rect& display);

// Compact JSON text; absent when the message cannot be written (text that is not UTF-8).
std::optional<std::string> writeMessage(const nlohmann::json& message);

}  // namespace vornik
