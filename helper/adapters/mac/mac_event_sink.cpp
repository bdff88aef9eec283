#include "adapters/mac/mac_event_sink.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "core/input/key_codes.h"

namespace vornik {
namespace {

// The sink hands the core's numbers to CoreGraphics as they are.
constexpr bool sameNumber(EventType type, CGEventType cgType) {
    return static_cast<std::uint32_t>(type) == static_cast<std::uint32_t>(cgType);
}
static_assert(sameNumber(EventType::LeftMouseDown, kCGEventLeftMouseDown));
static_assert(sameNumber(EventType::LeftMouseUp, kCGEventLeftMouseUp));
static_assert(sameNumber(EventType::RightMouseDown, kCGEventRightMouseDown));
static_assert(sameNumber(EventType::RightMouseUp, kCGEventRightMouseUp));
static_assert(sameNumber(EventType::MouseMoved, kCGEventMouseMoved));
static_assert(sameNumber(EventType::LeftMouseDragged, kCGEventLeftMouseDragged));
static_assert(sameNumber(EventType::RightMouseDragged, kCGEventRightMouseDragged));
static_assert(sameNumber(EventType::KeyDown, kCGEventKeyDown));
static_assert(sameNumber(EventType::KeyUp, kCGEventKeyUp));
static_assert(sameNumber(EventType::FlagsChanged, kCGEventFlagsChanged));
static_assert(sameNumber(EventType::ScrollWheel, kCGEventScrollWheel));
static_assert(sameNumber(EventType::OtherMouseDown, kCGEventOtherMouseDown));
static_assert(sameNumber(EventType::OtherMouseUp, kCGEventOtherMouseUp));
static_assert(sameNumber(EventType::OtherMouseDragged, kCGEventOtherMouseDragged));
static_assert(static_cast<std::uint32_t>(MouseButton::Left) == kCGMouseButtonLeft);
static_assert(static_cast<std::uint32_t>(MouseButton::Right) == kCGMouseButtonRight);
static_assert(static_cast<std::uint32_t>(MouseButton::Center) == kCGMouseButtonCenter);
static_assert(flagMaskShift == kCGEventFlagMaskShift);
static_assert(flagMaskControl == kCGEventFlagMaskControl);
static_assert(flagMaskAlternate == kCGEventFlagMaskAlternate);
static_assert(flagMaskCommand == kCGEventFlagMaskCommand);

// The browser numbers the middle button 1, back 3 and forward 4; CoreGraphics numbers the
// middle one 2 (1 is the right button) and takes back and forward as they are. Other numbers
// have no button here.
std::optional<std::int64_t> cgButtonNumber(std::int64_t browserNumber) {
    switch (browserNumber) {
        case 1:
            return kCGMouseButtonCenter;
        case 3:
        case 4:
            return browserNumber;
        default:
            return std::nullopt;
    }
}

bool isOtherButtonEvent(EventType type) {
    return type == EventType::OtherMouseDown || type == EventType::OtherMouseUp ||
           type == EventType::OtherMouseDragged;
}

// Vertical then horizontal, the order CoreGraphics gives the wheels.
constexpr std::uint32_t scrollWheels = 2;

}  // namespace

MacEventSink::MacEventSink() : source_(CGEventSourceCreate(kCGEventSourceStateHIDSystemState)) {}

bool MacEventSink::post(const SyntheticEvent& event) {
    const CFOwner<CGEventRef> created = create(event);
    if (!created) return false;
    CGEventSetFlags(created.get(), event.flags);
    CGEventPost(kCGHIDEventTap, created.get());
    return true;
}

std::optional<std::int64_t> MacEventSink::otherButtonNumber(const SyntheticEvent& event) const {
    if (event.buttonNumber) return cgButtonNumber(*event.buttonNumber);
    if (event.type == EventType::OtherMouseDragged && !heldOtherButtons_.empty()) {
        return heldOtherButtons_.front();
    }
    return kCGMouseButtonCenter;
}

void MacEventSink::noteOtherButton(EventType type, std::int64_t number) {
    const auto held = std::ranges::find(heldOtherButtons_, number);
    if (type == EventType::OtherMouseDown && held == heldOtherButtons_.end()) {
        heldOtherButtons_.push_back(number);
    } else if (type == EventType::OtherMouseUp && held != heldOtherButtons_.end()) {
        heldOtherButtons_.erase(held);
    }
}

CFOwner<CGEventRef> MacEventSink::create(const SyntheticEvent& event) {
    switch (event.type) {
        case EventType::LeftMouseDown:
        case EventType::LeftMouseUp:
        case EventType::RightMouseDown:
        case EventType::RightMouseUp:
        case EventType::MouseMoved:
        case EventType::LeftMouseDragged:
        case EventType::RightMouseDragged:
        case EventType::OtherMouseDown:
        case EventType::OtherMouseUp:
        case EventType::OtherMouseDragged:
            return createMouse(event);
        case EventType::ScrollWheel:
            return CFOwner<CGEventRef>(
                CGEventCreateScrollWheelEvent2(source_.get(), kCGScrollEventUnitPixel, scrollWheels,
                                               event.wheelVertical, event.wheelHorizontal, 0));
        case EventType::KeyDown:
        case EventType::KeyUp:
            return CFOwner<CGEventRef>(CGEventCreateKeyboardEvent(
                source_.get(), event.keyCode, event.type == EventType::KeyDown));
        case EventType::FlagsChanged: {
            // A modifier's own event: created as a key event, then retyped.
            CFOwner<CGEventRef> created(
                CGEventCreateKeyboardEvent(source_.get(), event.keyCode, event.keyDown));
            if (created) CGEventSetType(created.get(), kCGEventFlagsChanged);
            return created;
        }
    }
    return nullptr;
}

CFOwner<CGEventRef> MacEventSink::createMouse(const SyntheticEvent& event) {
    std::optional<std::int64_t> number;
    if (isOtherButtonEvent(event.type)) {
        number = otherButtonNumber(event);
        if (!number) return nullptr;
    }
    const auto button =
        number ? static_cast<CGMouseButton>(*number) : static_cast<CGMouseButton>(event.button);
    CFOwner<CGEventRef> created(
        CGEventCreateMouseEvent(source_.get(), static_cast<CGEventType>(event.type),
                                CGPoint{event.position.x, event.position.y}, button));
    if (!created) return created;
    if (event.clickState) {
        CGEventSetIntegerValueField(created.get(), kCGMouseEventClickState, *event.clickState);
    }
    if (number) {
        // Set as well as passed: back, forward and their drags are told apart by this field.
        CGEventSetIntegerValueField(created.get(), kCGMouseEventButtonNumber, *number);
        noteOtherButton(event.type, *number);
    }
    return created;
}

}  // namespace vornik
