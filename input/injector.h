#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/clock.h"
#include "platform/displays.h"
#include "platform/event_sink.h"
#include "platform/geometry.h"

namespace vornik {

// Replays the technician's input on the selected display and remembers what it holds down,
// so that drags, multi-clicks and modifier combinations come out as from real hardware and
// everything held can be let go when control ends. Main thread only.
class Injector {
  public:
    struct Press {
        double time = 0;  // seconds of system uptime
        Point point;
        std::int64_t button = 0;
    };

    // The platform objects must outlive the injector.
    Injector(Displays& displays, EventSink& sink, Clock& clock);

    Injector(const Injector&) = delete;
    Injector& operator=(const Injector&) = delete;

    // Selects the display of the technician's picture and returns a note naming it.
    std::string selectDisplay(std::int64_t width, std::int64_t height);
    // Maps an event's fractional "x" and "y" onto the selected display.
    Point point(const nlohmann::json& event) const;
    // Posts at most one synthetic event for one input event; ignores what it cannot use.
    void handle(const nlohmann::json& event);
    // Lets go of every held key and button and clears the modifier flags.
    void releaseAll();

    Rect bounds;
    std::uint64_t flags = 0;
    std::set<std::int64_t> heldButtons;
    std::set<std::uint16_t> heldKeys;
    Point last;
    std::optional<Press> lastDown;
    std::int64_t clickCount = 1;

  private:
    void move(const nlohmann::json& event);
    void button(const nlohmann::json& event, bool press);
    void wheel(const nlohmann::json& event);
    void key(const nlohmann::json& event);
    void countClick(std::int64_t b);
    void post(SyntheticEvent event);

    Displays& displays_;
    EventSink& sink_;
    Clock& clock_;
};

}  // namespace vornik
