#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/input/display_mapping.h"
#include "core/input/display_selection.h"
#include "core/input/input_event.h"
#include "core/input/pressed_input.h"
#include "core/input/typing_budget.h"
#include "ports/clock.h"
#include "ports/display_markers.h"
#include "ports/displays.h"
#include "ports/event_sink.h"
#include "ports/geometry.h"

namespace vornik {

// Replays the technician's input on the selected display, so that drags, multi-clicks and
// modifier combinations come out as from real hardware, and lets go of everything it holds
// when control ends. Main thread only.
class Injector {
  public:
    // The platform objects must outlive the injector.
    Injector(Displays& displays, EventSink& sink, Clock& clock);

    Injector(const Injector&) = delete;
    Injector& operator=(const Injector&) = delete;

    // Selects the display of the technician's picture, by the marker the picture showed when
    // there is one, and returns a note naming it. A picture whose size fits several displays,
    // or none of several, selects none until a marker tells.
    std::string selectDisplay(std::int64_t width, std::int64_t height,
                              std::optional<std::int64_t> marker = std::nullopt);
    // While no display is selected: the marker of each display the picture may show.
    std::vector<DisplayMarker> markers() const;
    bool undecided() const { return !undecided_.empty(); }
    // Posts at most one synthetic event for one pointer or key event; none while undecided, so
    // that nothing lands on a display the technician does not see. A text is typed whole, as
    // runs of characters between the key presses of newlines and tabs, or dropped whole once
    // the typing budget is spent.
    void handle(const InputEvent& event);
    // Lets go of every held key and button, and so of every modifier, then has the sink put
    // back what it set up for typing.
    void releaseAll();

    // The selected display, in global display coordinates; empty while undecided.
    const Rect& bounds() const { return bounds_; }
    const PressedInput& pressed() const { return pressed_; }

  private:
    struct Press {
        double time = 0;  // seconds of system uptime
        Point point;
        std::int64_t button = 0;
    };

    void apply(const input::Move& move);
    void apply(const input::Button& button);
    void apply(const input::Wheel& wheel);
    void apply(const input::Key& key);
    void apply(const input::Text& text);
    void typeRuns(std::u32string_view characters);
    void countClick(std::int64_t button);
    void post(SyntheticEvent event);

    Displays& displays_;
    EventSink& sink_;
    Clock& clock_;

    Rect bounds_;
    std::vector<ShownDisplay> undecided_;
    PressedInput pressed_;
    Point last_;  // the last mapped position
    std::optional<Press> lastDown_;
    std::int64_t clickCount_ = 1;
    TypingBudget typing_;
};

}  // namespace vornik
