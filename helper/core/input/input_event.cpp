/*
 * Turns one JSON event of the technician into a typed input event. readInputEvent branches on "t"
 * and builds the event itself or leaves it to readKey or readText; the field helpers report
 * unusable members, and the defaults are filled in here. Button numbers are kept as sent and
 * translated separately by physicalButton, so an unknown number still makes an event.
 */
#include "core/input/input_event.h"

#include <string>
#include <utility>

#include "core/input/input_kinds.h"
#include "core/input/json_fields.h"
#include "core/input/key_codes.h"
#include "core/input/utf8.h"

namespace vornik {

namespace {

DisplayFraction position(const nlohmann::json& event) {
    return {numberField(event, "x").value_or(0.0), numberField(event, "y").value_or(0.0)};
}

std::optional<InputEvent> readKey(const nlohmann::json& event) {
    const std::string* name = stringField(event, "code");
    // No key could stand in as a default, so a missing or unknown name discards the event.
    if (name == nullptr) return std::nullopt;
    const std::optional<KeyId> key = keyNamed(*name);
    if (!key) return std::nullopt;
    // Without a usable "down" this is a release, so a malformed event cannot leave a key pressed.
    return input::Key{*key, boolField(event, "down").value_or(false)};
}

// C0 controls, DEL and C1 controls; newline and tab are kept, as they have keys of their own.
bool droppedControl(char32_t c) {
    // Tested first because both lie below 0x20 and the next test would drop them.
    if (c == U'\n' || c == U'\t') return false;
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

std::optional<InputEvent> readText(const nlohmann::json& event) {
    const std::string* s = stringField(event, "s");
    // An empty text rather than a refusal; the injector then types nothing.
    if (s == nullptr) return input::Text{};
    std::optional<std::u32string> characters = decodeUtf8(*s);
    // Counts decoded characters, not bytes, and does so before controls are removed: 1001
    // characters are refused even if one is a control.
    if (!characters || characters->size() > input::maxTextLength) return std::nullopt;
    std::erase_if(*characters, droppedControl);
    return input::Text{std::move(*characters)};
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
    if (*t == input::kind::move) return input::Move{position(event)};
    if (*t == input::kind::down || *t == input::kind::up) {
        // One type serves both kinds, told apart by `press`; a missing "b" means the primary
        // button.
        return input::Button{*t == input::kind::down, integerField(event, "b").value_or(0),
                             position(event)};
    }
    if (*t == input::kind::wheel) {
        return input::Wheel{numberField(event, "dx").value_or(0.0),
                            numberField(event, "dy").value_or(0.0)};
    }
    if (*t == input::kind::key) return readKey(event);
    if (*t == input::kind::text) return readText(event);
    return std::nullopt;
}

}  // namespace vornik
