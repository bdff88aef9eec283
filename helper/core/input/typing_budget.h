#pragma once

#include <cstddef>
#include <optional>

namespace vornik {

// The characters the technician may type: a steady rate, with a burst as large as one
// event's text, so that a paste goes through at once but a console typing without end does
// not flood the customer's computer (on X11 every character remaps a key, which every program
// on the display then reloads).
class TypingBudget {
  public:
    static constexpr double charactersPerSecond = 100;
    static constexpr std::size_t burst = 1000;

    // Whether `characters` more at `now` (seconds of uptime) stay within the budget; takes
    // them if so, and nothing otherwise, so that a text is typed whole or not at all.
    bool take(double now, std::size_t characters);

  private:
    double left_ = burst;
    std::optional<double> refilled_;
};

}  // namespace vornik
