#include "core/input/injector.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <utility>
#include <variant>

#include "core/input/display_selection.h"
#include "core/input/key_codes.h"

namespace vornik {

namespace {

constexpr double clickSlop = 5.0;  // points, on each axis

struct ButtonTypes {
    EventType press;
    EventType release;
    MouseButton button;
};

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
    if (std::isnan(pixels)) return 0;
    const double rounded = std::round(pixels);
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(rounded, lo, hi));
}

SyntheticEvent keyEvent(std::uint16_t code, bool down, bool modifier) {
    SyntheticEvent e;
    e.type = modifier ? EventType::FlagsChanged : (down ? EventType::KeyDown : EventType::KeyUp);
    e.keyCode = code;
    e.keyDown = down;
    return e;
}

}  // namespace

Injector::Injector(Displays& displays, EventSink& sink, Clock& clock)
    : displays_(displays), sink_(sink), clock_(clock), bounds_(displays.mainDisplayBounds()) {}

std::string Injector::selectDisplay(std::int64_t width, std::int64_t height) {
    DisplayChoice choice = chooseDisplay(displays_, width, height);
    bounds_ = choice.bounds;
    return std::move(choice.note);
}

void Injector::handle(const InputEvent& event) {
    std::visit([this](const auto& e) { apply(e); }, event);
}

void Injector::apply(const input::Move& move) {
    last_ = pointOnDisplay(bounds_, move.at);
    SyntheticEvent e;
    e.position = last_;
    const std::set<std::int64_t>& held = held_.buttons();
    if (held.contains(0)) {
        e.type = EventType::LeftMouseDragged;
        e.button = MouseButton::Left;
    } else if (held.contains(2)) {
        e.type = EventType::RightMouseDragged;
        e.button = MouseButton::Right;
    } else if (!held.empty()) {
        e.type = EventType::OtherMouseDragged;
        e.button = MouseButton::Center;
    } else {
        e.type = EventType::MouseMoved;
        e.button = MouseButton::Left;
    }
    post(e);
}

void Injector::apply(const input::Button& button) {
    const std::int64_t b = button.number;
    last_ = pointOnDisplay(bounds_, button.at);
    const ButtonTypes types = buttonTypes(b);
    if (button.press) countClick(b);
    held_.button(b, button.press);
    SyntheticEvent e;
    e.type = button.press ? types.press : types.release;
    e.position = last_;
    e.button = types.button;
    e.clickState = clickCount_;
    if (isOtherButton(b)) e.buttonNumber = b;
    post(e);
}

void Injector::countClick(std::int64_t button) {
    const double now = clock_.uptime();
    const bool continues = lastDown_ && lastDown_->button == button &&
                           now - lastDown_->time < clock_.doubleClickInterval() &&
                           std::abs(lastDown_->point.x - last_.x) < clickSlop &&
                           std::abs(lastDown_->point.y - last_.y) < clickSlop;
    clickCount_ = continues ? clickCount_ + 1 : 1;
    lastDown_ = Press{now, last_, button};
}

void Injector::apply(const input::Wheel& wheel) {
    SyntheticEvent e;
    e.type = EventType::ScrollWheel;
    e.wheelVertical = wheelAmount(-wheel.dy);
    e.wheelHorizontal = wheelAmount(-wheel.dx);
    post(e);
}

void Injector::apply(const input::Key& key) {
    held_.key(key.code, key.press);
    post(keyEvent(key.code, key.press, modifierMaskFor(key.code).has_value()));
}

void Injector::releaseAll() {
    held_.releaseAll(
        [this](std::uint16_t code, bool modifier) { post(keyEvent(code, false, modifier)); },
        [this](std::int64_t b) {
            SyntheticEvent e;
            e.type = buttonTypes(b).release;
            e.position = last_;
            e.button = buttonTypes(b).button;
            // Without its number a back or forward button would be released as the middle
            // one and stay held.
            if (isOtherButton(b)) e.buttonNumber = b;
            post(e);
        });
}

void Injector::post(SyntheticEvent event) {
    event.flags = held_.flags();
    sink_.post(event);
}

}  // namespace vornik
