#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ports/geometry.h"

namespace vornik {

// What a synthetic event does.
// Text types characters as themselves, whatever the keyboard layout.
enum class EventKind : std::uint8_t { Move, ButtonDown, ButtonUp, Wheel, KeyDown, KeyUp, Text };

// A mouse button by where it sits, whatever a system numbers it.
enum class PhysicalButton : std::uint8_t { Left, Right, Middle, Back, Forward };

// One physical key: the index of its row in the core's key table (core/input/key_codes.h),
// which names it as browsers' `KeyboardEvent.code` does and holds its code on each system.
// Two names of one key give the same row.
struct KeyId {
    std::uint8_t row = 0;
    friend auto operator<=>(const KeyId&, const KeyId&) = default;
};

enum class Modifier : std::uint8_t { Shift, Control, Alt, Meta };

// The modifiers held down while an event happens.
struct Modifiers {
    std::uint8_t bits = 0;  // bit n is the Modifier numbered n

    constexpr bool has(Modifier m) const { return (bits & bitOf(m)) != 0; }
    static constexpr std::uint8_t bitOf(Modifier m) {
        return static_cast<std::uint8_t>(1u << static_cast<unsigned int>(m));
    }
    friend bool operator==(const Modifiers&, const Modifiers&) = default;
};

// One synthetic event, fully decided by the core. Members a kind does not use keep their
// defaults: moves and button events use position and button, button events the click count;
// key events use key; wheel events use the two wheels; text uses text. Every event
// carries the modifiers; text always carries none, the core lifts held modifier keys around it.
struct SyntheticEvent {
    EventKind kind = EventKind::Move;
    Point position;  // global display coordinates
    // The button pressed or released, absent for one no pointer has. On a move, the button
    // that drags: left before right, any other held button as the middle one; absent when
    // nothing is held.
    std::optional<PhysicalButton> button;
    // The presses of the current series, on a press or release the technician made; absent on
    // a move and on a release the core makes to let go.
    std::optional<std::int64_t> clickCount;
    KeyId key;
    std::int32_t wheelVertical = 0;    // pixels, positive scrolls up
    std::int32_t wheelHorizontal = 0;  // pixels, positive scrolls left
    // Unicode scalar values that print: no control character, no surrogate. Given whole, so
    // that a sink can prepare for all of them before typing the first.
    std::u32string text;
    Modifiers modifiers;
    friend bool operator==(const SyntheticEvent&, const SyntheticEvent&) = default;
};

// Posts synthetic input into the system's input stream. Events arrive already decided; the
// sink may drop what it cannot map. The result says whether the event was created and
// posted; the caller's state stands either way.
class EventSink {
  public:
    virtual ~EventSink() = default;
    virtual bool post(const SyntheticEvent& event) = 0;
    // Puts back what the sink changed on the system to type text (X11 lends spare keycodes
    // to characters), once control ends; typing later sets it up again. Called after every
    // key and button is released.
    virtual void restoreTyping() {}
};

}  // namespace vornik
