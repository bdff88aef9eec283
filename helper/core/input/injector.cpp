#include "core/input/injector.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <utility>
#include <variant>

#include "core/input/display_marker.h"
#include "core/input/display_selection.h"

namespace vornik {

namespace {

constexpr double clickSlop = 5.0;  // points, on each axis

// Rounded half away from zero; amounts beyond the 32-bit range are clamped so that a hard
// scroll still scrolls.
std::int32_t wheelAmount(double pixels) {
    if (std::isnan(pixels)) return 0;
    const double rounded = std::round(pixels);
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(rounded, lo, hi));
}

SyntheticEvent keyEvent(KeyId key, bool down) {
    SyntheticEvent e;
    e.kind = down ? EventKind::KeyDown : EventKind::KeyUp;
    e.key = key;
    return e;
}

SyntheticEvent release(std::int64_t button, Point at) {
    SyntheticEvent e;
    e.kind = EventKind::ButtonUp;
    e.position = at;
    e.button = physicalButton(button);
    return e;
}

}  // namespace

Injector::Injector(Displays& displays, EventSink& sink, Clock& clock)
    : displays_(displays), sink_(sink), clock_(clock), bounds_(displays.mainDisplayBounds()) {}

std::string Injector::selectDisplay(std::int64_t width, std::int64_t height,
                                    std::optional<std::int64_t> marker) {
    DisplayChoice choice = chooseDisplay(displays_, width, height, marker);
    bounds_ = choice.bounds;
    undecided_ = std::move(choice.undecided);
    return std::move(choice.note);
}

std::vector<DisplayMarker> Injector::markers() const {
    std::vector<DisplayMarker> shown;
    for (const ShownDisplay& display : undecided_) {
        shown.push_back(markerFor(display.number, display.bounds));
    }
    return shown;
}

void Injector::handle(const InputEvent& event) {
    if (undecided()) return;
    std::visit([this](const auto& e) { apply(e); }, event);
}

void Injector::apply(const input::Move& move) {
    last_ = pointOnDisplay(bounds_, move.at);
    SyntheticEvent e;
    e.kind = EventKind::Move;
    e.position = last_;
    const std::set<std::int64_t>& held = pressed_.buttons();
    if (held.contains(0)) {
        e.button = PhysicalButton::Left;
    } else if (held.contains(2)) {
        e.button = PhysicalButton::Right;
    } else if (!held.empty()) {
        e.button = PhysicalButton::Middle;
    }
    post(e);
}

void Injector::apply(const input::Button& button) {
    const std::int64_t b = button.number;
    last_ = pointOnDisplay(bounds_, button.at);
    if (button.press) countClick(b);
    pressed_.button(b, button.press);
    SyntheticEvent e;
    e.kind = button.press ? EventKind::ButtonDown : EventKind::ButtonUp;
    e.position = last_;
    e.button = physicalButton(b);
    e.clickCount = clickCount_;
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
    e.kind = EventKind::Wheel;
    e.wheelVertical = wheelAmount(-wheel.dy);
    e.wheelHorizontal = wheelAmount(-wheel.dx);
    post(e);
}

void Injector::apply(const input::Key& key) {
    pressed_.key(key.key, key.press);
    post(keyEvent(key.key, key.press));
}

void Injector::releaseAll() {
    pressed_.releaseAll([this](KeyId key) { post(keyEvent(key, false)); },
                        [this](std::int64_t b) { post(release(b, last_)); });
}

void Injector::post(SyntheticEvent event) {
    event.modifiers = pressed_.modifiers();
    sink_.post(event);
}

}  // namespace vornik
