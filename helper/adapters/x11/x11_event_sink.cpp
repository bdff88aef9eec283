#include "adapters/x11/x11_event_sink.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <thread>
#include <vector>

#include "core/input/key_codes.h"
#include "core/input/keysym.h"

namespace vornik {
namespace {

struct RootPosition {
    int x;
    int y;
};

// The protocol carries root coordinates as 16-bit values; anything wider would wrap around.
std::optional<int> rootCoordinate(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    constexpr double lo = std::numeric_limits<std::int16_t>::min();
    constexpr double hi = std::numeric_limits<std::int16_t>::max();
    return static_cast<int>(std::clamp(std::round(value), lo, hi));
}

std::optional<RootPosition> rootPosition(Point p) {
    const auto x = rootCoordinate(p.x);
    const auto y = rootCoordinate(p.y);
    if (!x || !y) return std::nullopt;
    return RootPosition{*x, *y};
}

constexpr unsigned int buttonLeft = 1;
constexpr unsigned int buttonMiddle = 2;
constexpr unsigned int buttonRight = 3;
constexpr unsigned int wheelUp = 4;
constexpr unsigned int wheelDown = 5;
constexpr unsigned int wheelLeft = 6;
constexpr unsigned int wheelRight = 7;
constexpr unsigned int buttonBack = 8;
constexpr unsigned int buttonForward = 9;

// Buttons the XTest pointer lacks would draw an X error, so they have no X button.
std::optional<unsigned int> xButton(std::optional<PhysicalButton> button) {
    if (!button) return std::nullopt;
    switch (*button) {
        case PhysicalButton::Left:
            return buttonLeft;
        case PhysicalButton::Right:
            return buttonRight;
        case PhysicalButton::Middle:
            return buttonMiddle;
        case PhysicalButton::Back:
            return buttonBack;
        case PhysicalButton::Forward:
            return buttonForward;
    }
    return std::nullopt;
}

// The evdev XKB keymap, which Xorg and Xvfb load, numbers X keycodes as evdev codes plus 8.
constexpr unsigned int evdevKeycodeOffset = 8;

// The keycodes of the key table's keys, which are pressed by position and so never lent.
std::vector<unsigned int> tableKeycodes() {
    std::vector<unsigned int> keycodes;
    for (const KeyRow& row : keyRows) keycodes.push_back(row.evdev + evdevKeycodeOffset);
    return keycodes;
}

}  // namespace

X11EventSink::X11EventSink(XTestRequests& xtest) : xtest_(xtest), lent_(xtest, tableKeycodes()) {}

bool X11EventSink::post(const SyntheticEvent& event) {
    switch (event.kind) {
        case EventKind::Move:
            return move(event);
        case EventKind::ButtonDown:
            return click(event, true);
        case EventKind::ButtonUp:
            return click(event, false);
        case EventKind::Wheel:
            return scroll(event);
        case EventKind::KeyDown:
            return key(event, true);
        case EventKind::KeyUp:
            return key(event, false);
        case EventKind::Text:
            return type(event.text);
    }
    return false;
}

bool X11EventSink::move(const SyntheticEvent& event) {
    const auto target = rootPosition(event.position);
    if (!target) return false;
    const bool sent = xtest_.fakeMotion(target->x, target->y);
    xtest_.flush();
    return sent;
}

bool X11EventSink::click(const SyntheticEvent& event, bool press) {
    const auto button = xButton(event.button);
    const auto target = rootPosition(event.position);
    if (!button || !target) return false;
    const bool moved = xtest_.fakeMotion(target->x, target->y);
    const bool clicked = xtest_.fakeButton(*button, press);
    xtest_.flush();
    return moved && clicked;
}

bool X11EventSink::scroll(const SyntheticEvent& event) {
    const std::int64_t up = verticalWheel_.take(event.wheelVertical);
    const std::int64_t left = horizontalWheel_.take(event.wheelHorizontal);
    if (up == 0 && left == 0) return true;
    const bool vertical = clickWheel(up > 0 ? wheelUp : wheelDown, std::abs(up));
    const bool horizontal = clickWheel(left > 0 ? wheelLeft : wheelRight, std::abs(left));
    xtest_.flush();
    return vertical && horizontal;
}

bool X11EventSink::clickWheel(unsigned int button, std::int64_t clicks) {
    bool sent = true;
    for (std::int64_t i = 0; i < clicks; ++i) {
        sent = xtest_.fakeButton(button, true) && sent;
        sent = xtest_.fakeButton(button, false) && sent;
    }
    return sent;
}

bool X11EventSink::key(const SyntheticEvent& event, bool press) {
    const KeyRow* row = keyRow(event.key);
    if (row == nullptr) return false;
    const bool sent = xtest_.fakeKey(row->evdev + evdevKeycodeOffset, press);
    xtest_.flush();
    return sent;
}

// An X client that reads two mapping changes before it handles the key typed between them
// looks that key up in the later one, where it is not yet mapped, and the character is lost:
// typing characters one event at a time, as fast as a script types, lost about one in three
// on Xvfb. So a mapping change waits until the keys typed before it have had this long to be
// read; typing by hand, or a pasted text, which is mapped in one change, never waits.
constexpr std::chrono::milliseconds remapGap{50};

void X11EventSink::waitBeforeRemapping() const {
    const auto since = std::chrono::steady_clock::now() - lastTyped_;
    if (since < remapGap) std::this_thread::sleep_for(remapGap - since);
}

// Every keycode of a run is lent, in one request, before its first key goes: a client that
// reads a changed mapping between two of its key events loses characters. A run with more distinct characters
// than there are spare keycodes goes in parts.
bool X11EventSink::type(std::u32string_view text) {
    bool sent = true;
    while (!text.empty()) {
        const std::size_t capacity = lent_.capacity();
        if (capacity == 0) return false;
        std::vector<std::uint32_t> distinct;
        std::vector<unsigned int> keycodes;
        for (char32_t c : text) {
            const std::uint32_t keysym = keysymOf(c);
            if (std::ranges::find(distinct, keysym) == distinct.end()) {
                if (distinct.size() == capacity) break;
                distinct.push_back(keysym);
            }
            keycodes.push_back(*lent_.lend(keysym));
        }
        if (lent_.pending()) {
            waitBeforeRemapping();
            lent_.send();
        }
        for (unsigned int keycode : keycodes) {
            sent = xtest_.fakeKey(keycode, true) && sent;
            sent = xtest_.fakeKey(keycode, false) && sent;
        }
        xtest_.flush();
        lastTyped_ = std::chrono::steady_clock::now();
        text.remove_prefix(keycodes.size());
    }
    return sent;
}

}  // namespace vornik
