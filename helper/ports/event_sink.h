#pragma once

#include <cstdint>
#include <optional>

#include "ports/geometry.h"

namespace vornik {

// Event types, with the values the input pipeline uses throughout.
enum class EventType : std::uint32_t {
    LeftMouseDown = 1,
    LeftMouseUp = 2,
    RightMouseDown = 3,
    RightMouseUp = 4,
    MouseMoved = 5,
    LeftMouseDragged = 6,
    RightMouseDragged = 7,
    KeyDown = 10,
    KeyUp = 11,
    FlagsChanged = 12,
    ScrollWheel = 22,
    OtherMouseDown = 25,
    OtherMouseUp = 26,
    OtherMouseDragged = 27,
};

enum class MouseButton : std::uint32_t { Left = 0, Right = 1, Center = 2 };

// One synthetic event, fully decided by the core. Members a type does not use keep their
// defaults: mouse events use position, button, clickState and buttonNumber; key and
// flags-changed events use keyCode and keyDown; scroll events use the two wheels.
struct SyntheticEvent {
    EventType type = EventType::MouseMoved;
    Point position;
    MouseButton button = MouseButton::Left;
    std::optional<std::int64_t> clickState;
    // The button as the technician's browser numbered it (1 middle, 3 back, 4 forward).
    std::optional<std::int64_t> buttonNumber;
    std::uint16_t keyCode = 0;
    bool keyDown = false;
    std::int32_t wheelVertical = 0;    // positive scrolls up
    std::int32_t wheelHorizontal = 0;  // positive scrolls left
    std::uint64_t flags = 0;
    friend bool operator==(const SyntheticEvent&, const SyntheticEvent&) = default;
};

// What an event asks of the system's pointer or keyboard: drags are moves with a button down,
// flags changes are modifier keys going down or up. Absent for a type the pipeline has not.
enum class EventAction { Move, Press, Release, Scroll, Key };

constexpr std::optional<EventAction> eventAction(EventType type) {
    switch (type) {
        case EventType::MouseMoved:
        case EventType::LeftMouseDragged:
        case EventType::RightMouseDragged:
        case EventType::OtherMouseDragged:
            return EventAction::Move;
        case EventType::LeftMouseDown:
        case EventType::RightMouseDown:
        case EventType::OtherMouseDown:
            return EventAction::Press;
        case EventType::LeftMouseUp:
        case EventType::RightMouseUp:
        case EventType::OtherMouseUp:
            return EventAction::Release;
        case EventType::ScrollWheel:
            return EventAction::Scroll;
        case EventType::KeyDown:
        case EventType::KeyUp:
        case EventType::FlagsChanged:
            return EventAction::Key;
    }
    return std::nullopt;
}

// The button a mouse event presses or releases, whatever the system numbers it.
enum class PhysicalButton { Left, Right, Middle, Back, Forward };

// Left and right by the event's type; otherwise the browser's number (1 middle, 3 back,
// 4 forward), or the event's button where it carries none. Absent for a number that no pointer
// of the system has.
constexpr std::optional<PhysicalButton> physicalButton(const SyntheticEvent& event) {
    switch (event.type) {
        case EventType::LeftMouseDown:
        case EventType::LeftMouseUp:
            return PhysicalButton::Left;
        case EventType::RightMouseDown:
        case EventType::RightMouseUp:
            return PhysicalButton::Right;
        default:
            break;
    }
    if (event.buttonNumber) {
        switch (*event.buttonNumber) {
            case 1:
                return PhysicalButton::Middle;
            case 3:
                return PhysicalButton::Back;
            case 4:
                return PhysicalButton::Forward;
            default:
                return std::nullopt;
        }
    }
    switch (event.button) {
        case MouseButton::Left:
            return PhysicalButton::Left;
        case MouseButton::Right:
            return PhysicalButton::Right;
        case MouseButton::Center:
            return PhysicalButton::Middle;
    }
    return std::nullopt;
}

// Posts synthetic input into the system's input stream. Events arrive already decided; the
// sink may drop what it cannot map. The result says whether the event was created and
// posted; the caller's state stands either way.
class EventSink {
  public:
    virtual ~EventSink() = default;
    virtual bool post(const SyntheticEvent& event) = 0;
};

}  // namespace vornik
