#pragma once

#include <cstdint>
#include <functional>
#include <set>

namespace vornik {

// What the injected events hold down: mouse buttons, keys, and the modifier flags those keys
// set. It always knows what is down, so that everything can be let go when control ends.
class InputTracker {
  public:
    void button(std::int64_t number, bool press);
    // A modifier key sets or clears its flag mask; the pair of a key (left and right) shares
    // one mask, so letting go of either clears it.
    void key(std::uint16_t code, bool press);

    // Lets go of everything, in the order that keeps each modifier on the keys it modifies:
    // plain keys first, while the flags still hold; then modifier keys, each called with its
    // own mask already gone from flags(); then buttons. Afterwards nothing is held and the
    // flags are 0.
    void releaseAll(const std::function<void(std::uint16_t code, bool modifier)>& keyUp,
                    const std::function<void(std::int64_t number)>& buttonUp);

    std::uint64_t flags() const { return flags_; }
    const std::set<std::int64_t>& buttons() const { return buttons_; }
    const std::set<std::uint16_t>& keys() const { return keys_; }
    bool holdsNothing() const { return buttons_.empty() && keys_.empty() && flags_ == 0; }

  private:
    std::uint64_t flags_ = 0;
    std::set<std::int64_t> buttons_;
    std::set<std::uint16_t> keys_;
};

}  // namespace vornik
