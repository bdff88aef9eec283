/*
 * Keeps the sets of held buttons and keys and the flag word in step with each press and release,
 * so that releaseAll can report whatever is still down.
 */
#include "core/input/input_tracker.h"

#include <optional>

#include "core/input/key_codes.h"

namespace vornik {

namespace {

template <typename T>
void hold(std::set<T>& held, T what, bool press) {
    if (press) {
        // A repeated press leaves one entry, so a single release ends it; erasing what is not held
        // does nothing.
        held.insert(what);
    } else {
        held.erase(what);
    }
}

}  // namespace

void InputTracker::button(std::int64_t number, bool press) {
    hold(buttons_, number, press);
}

void InputTracker::key(std::uint16_t code, bool press) {
    if (const std::optional<std::uint64_t> mask = modifierMaskFor(code)) {
        flags_ = press ? (flags_ | *mask) : (flags_ & ~*mask);
    }
    hold(keys_, code, press);
}

// The callbacks must not call key or button: erasing the current element would break the loop over
// its set.
void InputTracker::releaseAll(const std::function<void(std::uint16_t, bool)>& keyUp,
                              const std::function<void(std::int64_t)>& buttonUp) {
    for (std::uint16_t code : keys_) {
        if (!modifierMaskFor(code)) keyUp(code, false);
    }
    for (std::uint16_t code : keys_) {
        if (const std::optional<std::uint64_t> mask = modifierMaskFor(code)) {
            flags_ &= ~*mask;
            keyUp(code, true);
        }
    }
    for (std::int64_t number : buttons_) buttonUp(number);
    keys_.clear();
    buttons_.clear();
    flags_ = 0;
}

}  // namespace vornik
