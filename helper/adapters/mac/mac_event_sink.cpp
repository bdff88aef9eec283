/*
 * Turns each synthetic event into one CoreGraphics event and posts it at the HID tap. post() has
 * create() choose and build the event, then sets the modifier flags and sends it. For the mouse, a
 * shape first settles the event type and whether a button number must go along. The sink also
 * remembers which buttons other than left and right are down, because a later drag may have to
 * name one, so presses and releases must arrive in the order they happen.
 */
#include "adapters/mac/mac_event_sink.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "adapters/mac/mac_key_codes.h"
#include "core/input/key_codes.h"

namespace vornik {
namespace {

// CoreGraphics numbers the middle button 2 (1 is the right one), back 3 and forward 4.
std::int64_t otherButtonNumber(PhysicalButton button) {
    switch (button) {
        case PhysicalButton::Back:
            return 3;
        case PhysicalButton::Forward:
            return 4;
        default:
            return kCGMouseButtonCenter;
    }
}

// A move with a button is a drag, which CoreGraphics types by button. In the plain move the left
// button is only a filler, ignored for that event type.
MacEventSink::MouseShape moveShape(std::optional<PhysicalButton> dragging) {
    if (!dragging) return {kCGEventMouseMoved, kCGMouseButtonLeft, false};
    switch (*dragging) {
        case PhysicalButton::Left:
            return {kCGEventLeftMouseDragged, kCGMouseButtonLeft, false};
        case PhysicalButton::Right:
            return {kCGEventRightMouseDragged, kCGMouseButtonRight, false};
        default:
            return {kCGEventOtherMouseDragged, kCGMouseButtonCenter, true};
    }
}

MacEventSink::MouseShape buttonShape(PhysicalButton button, bool press) {
    switch (button) {
        case PhysicalButton::Left:
            return {press ? kCGEventLeftMouseDown : kCGEventLeftMouseUp, kCGMouseButtonLeft, false};
        case PhysicalButton::Right:
            return {press ? kCGEventRightMouseDown : kCGEventRightMouseUp, kCGMouseButtonRight,
                    false};
        default:
            return {press ? kCGEventOtherMouseDown : kCGEventOtherMouseUp, kCGMouseButtonCenter,
                    true};
    }
}

// Vertical then horizontal, the order CoreGraphics gives the wheels.
constexpr std::uint32_t scrollWheels = 2;

}  // namespace

// One source serves the mouse, wheel and key events alike.
MacEventSink::MacEventSink() : source_(CGEventSourceCreate(kCGEventSourceStateHIDSystemState)) {}

bool MacEventSink::post(const SyntheticEvent& event) {
    const CFOwner<CGEventRef> created = create(event);
    // Nothing is posted for text, a button event without its button, a key missing from the table,
    // or an event CoreGraphics could not create.
    if (!created) return false;
    // Replaces the flags the new event took from its source, so that the modifiers are those the
    // caller gave, even when there are none.
    CGEventSetFlags(created.get(), macFlags(event.modifiers));
    CGEventPost(kCGHIDEventTap, created.get());
    return true;
}

// The core names any button but left and right that drags the middle one; CoreGraphics is
// told the first of them still held.
std::int64_t MacEventSink::dragNumber(PhysicalButton dragging) const {
    // With back (3) and then forward (4) pressed, a middle drag is numbered 3; once back is
    // released it becomes 4. With nothing held it is the middle button's own 2.
    if (dragging != PhysicalButton::Middle) return otherButtonNumber(dragging);
    if (heldOtherButtons_.empty()) return kCGMouseButtonCenter;
    return heldOtherButtons_.front();
}

// Keeps each held number once, in the order pressed, so the front is the one held longest. A
// repeated press or a release without a press changes nothing.
void MacEventSink::noteOtherButton(bool press, std::int64_t number) {
    const auto held = std::ranges::find(heldOtherButtons_, number);
    if (press && held == heldOtherButtons_.end()) {
        heldOtherButtons_.push_back(number);
    } else if (!press && held != heldOtherButtons_.end()) {
        heldOtherButtons_.erase(held);
    }
}

CFOwner<CGEventRef> MacEventSink::create(const SyntheticEvent& event) {
    switch (event.kind) {
        case EventKind::Move: {
            const MacEventSink::MouseShape shape = moveShape(event.button);
            if (!shape.other) return createMouse(event, shape, std::nullopt);
            // The button has a value here, since moveShape() marks a shape as other only for a
            // drag.
            return createMouse(event, shape, dragNumber(*event.button));
        }
        case EventKind::ButtonDown:
        case EventKind::ButtonUp: {
            if (!event.button) return nullptr;
            const bool press = event.kind == EventKind::ButtonDown;
            const MacEventSink::MouseShape shape = buttonShape(*event.button, press);
            if (!shape.other) return createMouse(event, shape, std::nullopt);
            const std::int64_t number = otherButtonNumber(*event.button);
            CFOwner<CGEventRef> created = createMouse(event, shape, number);
            // Noted only once the event exists, so a failed creation leaves the held buttons as
            // they were.
            if (created) noteOtherButton(press, number);
            return created;
        }
        case EventKind::Wheel:
            // The last argument is a third wheel, unused with a wheel count of two.
            return CFOwner<CGEventRef>(
                CGEventCreateScrollWheelEvent2(source_.get(), kCGScrollEventUnitPixel, scrollWheels,
                                               event.wheelVertical, event.wheelHorizontal, 0));
        case EventKind::KeyDown:
        case EventKind::KeyUp: {
            const KeyRow* row = keyRow(event.key);
            if (row == nullptr) return nullptr;
            return createKey(row->mac, event.kind == EventKind::KeyDown);
        }
        case EventKind::Text:
            return nullptr;
    }
    return nullptr;
}

// After the retyping, a modifier's press and release share one event type, and the flags that
// post() sets afterwards tell them apart.
CFOwner<CGEventRef> MacEventSink::createKey(std::uint16_t code, bool press) {
    CFOwner<CGEventRef> created(CGEventCreateKeyboardEvent(source_.get(), code, press));
    // A modifier's own event: created as a key event, then retyped.
    if (created && modifierMaskFor(code)) CGEventSetType(created.get(), kCGEventFlagsChanged);
    return created;
}

// A given number takes the place of the shape's button; left, right and plain moves come without
// one.
CFOwner<CGEventRef> MacEventSink::createMouse(const SyntheticEvent& event, const MouseShape& shape,
                                              std::optional<std::int64_t> otherNumber) {
    CFOwner<CGEventRef> created(CGEventCreateMouseEvent(
        source_.get(), shape.type, CGPoint{event.position.x, event.position.y},
        otherNumber ? static_cast<CGMouseButton>(*otherNumber) : shape.button));
    if (!created) return created;
    // Without a click count the field keeps the value CoreGraphics gave it.
    if (event.clickCount) {
        CGEventSetIntegerValueField(created.get(), kCGMouseEventClickState, *event.clickCount);
    }
    if (otherNumber) {
        // Set as well as passed: back, forward and their drags are told apart by this field.
        CGEventSetIntegerValueField(created.get(), kCGMouseEventButtonNumber, *otherNumber);
    }
    return created;
}

}  // namespace vornik
