/*
 * Turns the technician's input into synthetic events on the selected display and records what is
 * held. selectDisplay sets the bounds through which pointer positions are mapped, and handle drops
 * input while that choice is open. Pointer, button and key events update the shared state first,
 * then go through post, which stamps the modifiers held at that moment. Text goes straight to the
 * sink, because it lifts held modifiers for a while without changing the record. releaseAll works
 * from that record when control ends.
 */
#include "core/input/injector.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <span>
#include <string_view>
#include <utility>
#include <variant>

#include "core/input/display_marker.h"
#include "core/input/display_selection.h"
#include "core/input/key_codes.h"

namespace vornik {

namespace {

constexpr double clickSlop = 5.0;  // points, on each axis

// Rounded half away from zero; amounts beyond the 32-bit range are clamped so that a hard
// scroll still scrolls.
std::int32_t wheelAmount(double pixels) {
    // std::clamp lets a NaN through, and casting one to an integer is undefined.
    if (std::isnan(pixels)) return 0;
    const double rounded = std::round(pixels);
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    // Clamped before the cast, which is undefined out of range: 3e9 becomes 2147483647.
    return static_cast<std::int32_t>(std::clamp(rounded, lo, hi));
}

SyntheticEvent keyEvent(KeyId key, bool down) {
    SyntheticEvent e;
    e.kind = down ? EventKind::KeyDown : EventKind::KeyUp;
    e.key = key;
    return e;
}

Modifiers modifiersOf(std::span<const KeyId> keys) {
    Modifiers held;
    for (KeyId key : keys) {
        const KeyRow* row = keyRow(key);
        if (row != nullptr && row->modifier) {
            held.bits = static_cast<std::uint8_t>(held.bits | Modifiers::bitOf(*row->modifier));
        }
    }
    return held;
}

std::vector<KeyId> heldModifierKeys(const PressedInput& pressed) {
    std::vector<KeyId> keys;
    for (KeyId key : pressed.keys()) {
        const KeyRow* row = keyRow(key);
        if (row != nullptr && row->modifier) keys.push_back(key);
    }
    return keys;
}

SyntheticEvent release(std::int64_t button, Point at) {
    SyntheticEvent e;
    e.kind = EventKind::ButtonUp;
    e.position = at;
    e.button = physicalButton(button);
    return e;
}

}  // namespace

// Starts on the main display with nothing undecided, so input is replayed even before the first
// selectDisplay.
Injector::Injector(Displays& displays, EventSink& sink, Clock& clock)
    : displays_(displays), sink_(sink), clock_(clock), bounds_(displays.mainDisplayBounds()) {}

std::string Injector::selectDisplay(std::int64_t width, std::int64_t height,
                                    std::optional<std::int64_t> marker) {
    DisplayChoice choice = chooseDisplay(displays_, width, height, marker);
    // The bounds and the undecided list change together, since handle looks only at the list
    // before it lets input be mapped through the bounds.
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
    // releaseAll does not come through here, so held input can be let go of even while undecided.
    if (undecided()) return;
    // Overload resolution picks the apply for the event's type; a new kind of event needs its own
    // overload.
    std::visit([this](const auto& e) { apply(e); }, event);
}

void Injector::apply(const input::Move& move) {
    last_ = pointOnDisplay(bounds_, move.at);
    SyntheticEvent e;
    e.kind = EventKind::Move;
    e.position = last_;
    // A move carries one button, so left wins over right and any other held button counts as
    // middle: with 0 and 2 held it is Left, with only 3 held Middle.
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
    // Needs last_ already updated, as countClick compares it with the press before. A release
    // leaves the count alone, so both halves of a double click carry 2.
    if (button.press) countClick(b);
    pressed_.button(b, button.press);
    SyntheticEvent e;
    e.kind = button.press ? EventKind::ButtonDown : EventKind::ButtonUp;
    e.position = last_;
    e.button = physicalButton(b);
    e.clickCount = clickCount_;
    post(e);
}

// Each press is measured against the one just before it, not the first of the run. With an
// interval of 0.5 s, presses of one button at 10.0, 10.3 and 10.7 on the same spot count 1, 2, 3;
// another button, or a shift of 5 points on either axis, starts again at 1.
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
    // The event's signs run opposite to the browser's: a dy of 120, downwards, becomes -120.
    e.wheelVertical = wheelAmount(-wheel.dy);
    e.wheelHorizontal = wheelAmount(-wheel.dx);
    post(e);
}

void Injector::apply(const input::Key& key) {
    // Recorded before posting, because post reads the modifiers from this record and the event
    // must carry the state after the change.
    pressed_.key(key.key, key.press);
    post(keyEvent(key.key, key.press));
}

// A held modifier would turn typed characters into shortcuts (Ctrl+A instead of "a"), so the
// modifier keys held are lifted around the text and pressed again after it; what the
// technician holds stays held.
void Injector::apply(const input::Text& text) {
    // An empty text returns before it can draw on the budget. The whole length is asked for before
    // anything is posted, so a refusal leaves the modifiers untouched.
    if (text.characters.empty() || !typing_.take(clock_.uptime(), text.characters.size())) {
        return;
    }
    // One list serves both loops, so exactly the keys that were lifted are pressed again.
    const std::vector<KeyId> lifted = heldModifierKeys(pressed_);
    const std::span<const KeyId> keys(lifted);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        SyntheticEvent up = keyEvent(keys[i], false);
        // Each release carries the modifiers still down after it: with Ctrl and Shift listed in
        // that order, the first carries Shift and the second none. post would stamp both, since
        // pressed_ still counts them as held.
        up.modifiers = modifiersOf(keys.subspan(i + 1));
        sink_.post(up);
    }
    typeRuns(text.characters);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        SyntheticEvent down = keyEvent(keys[i], true);
        // Builds up again in the same order: first Ctrl, then Ctrl and Shift.
        down.modifiers = modifiersOf(keys.first(i + 1));
        sink_.post(down);
    }
}

// Printable characters go as runs, one event each; newline and tab by their keys, as a
// keyboard types them in every layout.
void Injector::typeRuns(std::u32string_view characters) {
    while (!characters.empty()) {
        // With no newline or tab left, the search gives npos, which min turns into the length.
        // "ab\nc" goes out as "ab", Enter, "c"; a leading newline gives 0 and no empty run.
        const std::size_t end = std::min(characters.find_first_of(U"\n\t"), characters.size());
        if (end > 0) {
            SyntheticEvent e;
            e.kind = EventKind::Text;
            e.text = characters.substr(0, end);
            sink_.post(e);
        }
        if (end == characters.size()) return;
        // Dereferenced unchecked, so the key table must keep both names.
        const KeyId key = *keyNamed(characters[end] == U'\n' ? "Enter" : "Tab");
        sink_.post(keyEvent(key, true));
        sink_.post(keyEvent(key, false));
        characters.remove_prefix(end + 1);
    }
}

void Injector::releaseAll() {
    // No position comes with this call, so buttons go up at the last mapped one.
    pressed_.releaseAll([this](KeyId key) { post(keyEvent(key, false)); },
                        [this](std::int64_t b) { post(release(b, last_)); });
    sink_.restoreTyping();
}

void Injector::post(SyntheticEvent event) {
    event.modifiers = pressed_.modifiers();
    sink_.post(event);
}

}  // namespace vornik
