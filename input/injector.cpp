/*
 * Turns JSON input events into synthetic ones while tracking held keys and buttons, modifier
 * flags, the last position and the current run of clicks. handle() picks a method by the "t"
 * field; that method updates the state, builds an event and passes it to post(), which stamps the
 * current flags on it before the sink gets it. The held buttons decide whether a move is a drag,
 * and releaseAll() walks both held sets to undo what is still down.
 */
#include "input/injector.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "input/json_fields.h"
#include "input/key_codes.h"

namespace vornik {

namespace {

constexpr double clickSlop = 5.0;  // points, on each axis

struct ButtonTypes {
    EventType press;
    EventType release;
    MouseButton button;
};

// Every number except 0 and 2 shares the Other types, so the event also needs its buttonNumber to
// tell those buttons apart.
ButtonTypes buttonTypes(std::int64_t b) {
    switch (b) {
        case 0:
            return {EventType::LeftMouseDown, EventType::LeftMouseUp, MouseButton::Left};
        case 2:
            return {EventType::RightMouseDown, EventType::RightMouseUp, MouseButton::Right};
        default:
            return {EventType::OtherMouseDown, EventType::OtherMouseUp, MouseButton::Center};
    }
}

bool isOtherButton(std::int64_t b) {
    return b != 0 && b != 2;
}

// Rounded half away from zero; amounts beyond the 32-bit range are clamped so that a hard
// scroll still scrolls.
std::int32_t wheelAmount(double pixels) {
    // NaN would pass through the clamp, and converting it to an integer is undefined.
    if (std::isnan(pixels)) return 0;
    const double rounded = std::round(pixels);
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(rounded, lo, hi));
}

// A modifier goes out as FlagsChanged for press and release alike; keyDown and the flags added by
// post() tell the two apart.
SyntheticEvent keyEvent(std::uint16_t code, bool down, bool modifier) {
    SyntheticEvent e;
    e.type = modifier ? EventType::FlagsChanged : (down ? EventType::KeyDown : EventType::KeyUp);
    e.keyCode = code;
    e.keyDown = down;
    return e;
}

}  // namespace

// Starts on the main display, so positions can be mapped before selectDisplay() is called.
Injector::Injector(Displays& displays, EventSink& sink, Clock& clock)
    : bounds(displays.mainDisplayBounds()), displays_(displays), sink_(sink), clock_(clock) {}

void Injector::handle(const nlohmann::json& event) {
    const std::string* t = stringField(event, "t");
    if (t == nullptr) return;
    if (*t == "move") {
        move(event);
    } else if (*t == "down" || *t == "up") {
        button(event, *t == "down");
    } else if (*t == "wheel") {
        wheel(event);
    } else if (*t == "key") {
        key(event);
    }
}

void Injector::move(const nlohmann::json& event) {
    last = point(event);
    SyntheticEvent e;
    e.position = last;
    // The order sets the priority: with left and right both held, a move is a left drag.
    if (heldButtons.contains(0)) {
        e.type = EventType::LeftMouseDragged;
        e.button = MouseButton::Left;
    } else if (heldButtons.contains(2)) {
        e.type = EventType::RightMouseDragged;
        e.button = MouseButton::Right;
    } else if (!heldButtons.empty()) {
        e.type = EventType::OtherMouseDragged;
        e.button = MouseButton::Center;
    } else {
        e.type = EventType::MouseMoved;
        e.button = MouseButton::Left;
    }
    post(e);
}

void Injector::button(const nlohmann::json& event, bool press) {
    const std::int64_t b = integerField(event, "b").value_or(0);
    // Must be stored before countClick(), which compares it with the previous press.
    last = point(event);
    const ButtonTypes types = buttonTypes(b);
    if (press) {
        countClick(b);
        heldButtons.insert(b);
    } else {
        heldButtons.erase(b);
    }
    SyntheticEvent e;
    e.type = press ? types.press : types.release;
    e.position = last;
    e.button = types.button;
    // A release repeats the count of the latest press, so both halves of a double click carry 2.
    e.clickState = clickCount;
    if (isOtherButton(b)) e.buttonNumber = b;
    post(e);
}

// Each press is compared with the one before it, not with the first of the run. With an interval
// of 0.5 s, presses of one button on one spot at 10.0, 10.3 and 10.6 count 1, 2, 3, and one at
// 11.2 starts again at 1.
void Injector::countClick(std::int64_t b) {
    const double now = clock_.uptime();
    const bool continues = lastDown && lastDown->button == b &&
                           now - lastDown->time < clock_.doubleClickInterval() &&
                           std::abs(lastDown->point.x - last.x) < clickSlop &&
                           std::abs(lastDown->point.y - last.y) < clickSlop;
    clickCount = continues ? clickCount + 1 : 1;
    lastDown = Press{now, last, b};
}

void Injector::wheel(const nlohmann::json& event) {
    SyntheticEvent e;
    e.type = EventType::ScrollWheel;
    // The sign is turned round: a dy of 120 scrolls by -120. A missing amount counts as 0 and the
    // event is still posted.
    e.wheelVertical = wheelAmount(-numberField(event, "dy").value_or(0.0));
    e.wheelHorizontal = wheelAmount(-numberField(event, "dx").value_or(0.0));
    post(e);
}

void Injector::key(const nlohmann::json& event) {
    const std::string* name = stringField(event, "code");
    if (name == nullptr) return;
    const std::optional<std::uint16_t> code = keyCodeFor(*name);
    if (!code) return;
    const bool down = boolField(event, "down").value_or(false);
    const std::optional<std::uint64_t> mask = modifierMaskFor(*code);
    // The flags change before the post, so a Shift press already carries the Shift flag and its
    // release no longer does.
    if (mask) {
        // One mask for both keys of a pair: releasing either clears it.
        flags = down ? (flags | *mask) : (flags & ~*mask);
    }
    post(keyEvent(*code, down, mask.has_value()));
    if (down) {
        // A repeated press is posted again but held once, so a single release ends it.
        heldKeys.insert(*code);
    } else {
        heldKeys.erase(*code);
    }
}

// Ordinary keys go up first, while the modifier flags still stand, then the modifiers, then the
// buttons at the last position. With Shift and A held, A's release still carries Shift. Both sets
// end up empty, so a second call posts nothing.
void Injector::releaseAll() {
    for (std::uint16_t code : heldKeys) {
        if (!modifierMaskFor(code)) post(keyEvent(code, false, false));
    }
    for (std::uint16_t code : heldKeys) {
        if (const std::optional<std::uint64_t> mask = modifierMaskFor(code)) {
            flags &= ~*mask;
            post(keyEvent(code, false, true));
        }
    }
    for (std::int64_t b : heldButtons) {
        SyntheticEvent e;
        e.type = buttonTypes(b).release;
        e.position = last;
        e.button = buttonTypes(b).button;
        // Without its number a back or forward button would be released as the middle one
        // and stay held.
        if (isOtherButton(b)) e.buttonNumber = b;
        post(e);
    }
    heldKeys.clear();
    heldButtons.clear();
    flags = 0;
}

void Injector::post(SyntheticEvent event) {
    event.flags = flags;
    sink_.post(event);
}

}  // namespace vornik
