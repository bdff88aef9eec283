#include "core/input/input_event.h"

#include <string>

#include "core/input/json_fields.h"
#include "core/input/key_codes.h"

namespace vornik {

namespace {

DisplayFraction position(const nlohmann::json& event) {
    return {numberField(event, "x").value_or(0.0), numberField(event, "y").value_or(0.0)};
}

std::optional<InputEvent> readKey(const nlohmann::json& event) {
    const std::string* name = stringField(event, "code");
    if (name == nullptr) return std::nullopt;
    const std::optional<KeyId> key = keyNamed(*name);
    if (!key) return std::nullopt;
    return input::Key{*key, boolField(event, "down").value_or(false)};
}

}  // namespace

std::optional<PhysicalButton> physicalButton(std::int64_t number) {
    switch (number) {
        case 0:
            return PhysicalButton::Left;
        case 1:
            return PhysicalButton::Middle;
        case 2:
            return PhysicalButton::Right;
        case 3:
            return PhysicalButton::Back;
        case 4:
            return PhysicalButton::Forward;
        default:
            return std::nullopt;
    }
}

std::optional<InputEvent> readInputEvent(const nlohmann::json& event) {
    const std::string* t = stringField(event, "t");
    if (t == nullptr) return std::nullopt;
    if (*t == "move") return input::Move{position(event)};
    if (*t == "down" || *t == "up") {
        return input::Button{*t == "down", integerField(event, "b").value_or(0), position(event)};
    }
    if (*t == "wheel") {
        return input::Wheel{numberField(event, "dx").value_or(0.0),
                            numberField(event, "dy").value_or(0.0)};
    }
    if (*t == "key") return readKey(event);
    return std::nullopt;
}

}  // namespace vornik
