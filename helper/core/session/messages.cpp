/*
 * Turns the service's JSON frames into typed values and builds the JSON that goes the other way.
 * Incoming text passes the shape checks in readMessage, then readKind picks the variant case by
 * the type string and fills missing text with defaults. A frame that fails a check becomes an
 * absent value. Outgoing messages stay JSON values until writeMessage turns them into text.
 */
#include "core/session/messages.h"

#include "core/input/json_fields.h"
#include "core/session/protocol.h"

namespace vornik {

namespace {

std::string stringOr(const nlohmann::json& object, std::string_view key,
                     std::string_view fallback) {
    const std::string* value = stringField(object, key);
    return value != nullptr ? *value : std::string(fallback);
}

std::optional<Incoming> readKind(std::string_view type, nlohmann::json& object) {
    if (type == protocol::type::offer) {
        return message::Offer{stringOr(object, "techName", "A technician"),
                              stringOr(object, "customer", ""), stringOr(object, "code", "")};
    }
    if (type == protocol::type::needCode) return message::NeedCode{};
    if (type == protocol::type::error) {
        return message::Error{stringOr(object, "message", "Something went wrong."),
                              boolField(object, "retry").value_or(false)};
    }
    if (type == protocol::type::bound) {
        // Without a screen object the size is 0 by 0. Inside one each field falls back on its own,
        // and the marker stays optional, so a missing marker differs from marker 0.
        const auto screen = object.find("screen");
        if (screen == object.end() || !screen->is_object()) return message::Bound{};
        return message::Bound{integerField(*screen, "width").value_or(0),
                              integerField(*screen, "height").value_or(0),
                              integerField(*screen, "marker")};
    }
    if (type == protocol::type::input) {
        const auto event = object.find("e");
        // An input has no default to fall back on, so a missing event drops the whole frame.
        if (event == object.end()) return std::nullopt;
        const std::optional<InputEvent> input = readInputEvent(*event);
        if (!input) return std::nullopt;
        return message::Input{*input};
    }
    if (type == protocol::type::unbound) return message::Unbound{stringOr(object, "reason", "")};
    return std::nullopt;
}

}  // namespace

std::optional<Incoming> readMessage(std::string_view text) {
    // With exceptions turned off, broken JSON comes back as a discarded value.
    nlohmann::json object = nlohmann::json::parse(text, nullptr, false);
    if (object.is_discarded() || !object.is_object()) return std::nullopt;
    const std::string* type = stringField(object, "type");
    if (type == nullptr) return std::nullopt;
    // A copy, because type points into object, which readKind receives as mutable.
    const std::string kind = *type;
    return readKind(kind, object);
}

nlohmann::json helloMessage(std::string_view platform, std::string_view version) {
    return {{"type", protocol::type::hello}, {"platform", platform}, {"version", version}};
}

nlohmann::json codeMessage(std::string_view code) {
    return {{"type", protocol::type::code}, {"code", code}};
}

nlohmann::json typeOnlyMessage(std::string_view type) {
    // The outer braces make an object with one member; a single pair would become a two-element
    // array.
    return {{"type", type}};
}

nlohmann::json pointerMessage(double x, double y, bool visible) {
    return {{"type", protocol::type::pointer}, {"x", x}, {"y", y}, {"v", visible}};
}

nlohmann::json displayMessage(std::string_view state, const Rect& display) {
    const Rect d = standardized(display);
    return {{"type", protocol::type::display},
            {"state", state},
            {"width", truncateToInt64(d.width)},
            {"height", truncateToInt64(d.height)}};
}

std::optional<std::string> writeMessage(const nlohmann::json& message) {
    try {
        return message.dump();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

}  // namespace vornik
