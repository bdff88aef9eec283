#pragma once

#include <cstdint>
#include <functional>
#include <set>

#include "ports/event_sink.h"

namespace vornik {

// What the injector has pressed and not let go of: mouse buttons by the browser's number,
// keys, and the modifiers those keys hold. It always knows what is down, so that everything
// can be let go when control ends.
class PressedInput {
  public:
    void button(std::int64_t number, bool press);
    // A modifier key holds or lets go of its modifier; the pair of a key (left and right)
    // shares one, so letting go of either lets go of it.
    void key(KeyId key, bool press);

    // Lets go of everything, in the order that keeps each modifier on the keys it modifies:
    // plain keys first, while the modifiers still hold; then modifier keys, each called with
    // its own modifier already gone from modifiers(); then buttons. Afterwards nothing is held.
    void releaseAll(const std::function<void(KeyId key)>& keyUp,
                    const std::function<void(std::int64_t number)>& buttonUp);

    Modifiers modifiers() const { return modifiers_; }
    const std::set<std::int64_t>& buttons() const { return buttons_; }
    const std::set<KeyId>& keys() const { return keys_; }
    bool holdsNothing() const {
        return buttons_.empty() && keys_.empty() && modifiers_ == Modifiers{};
    }

  private:
    Modifiers modifiers_;
    std::set<std::int64_t> buttons_;
    std::set<KeyId> keys_;
};

}  // namespace vornik
