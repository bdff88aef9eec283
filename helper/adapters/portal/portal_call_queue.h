#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <set>
#include <utility>

namespace vornik {

// One input call of a remote-desktop session, before it becomes a D-Bus message.
struct PortalCall {
    enum class Kind {
        MoveTo,  // absolute motion to (x, y) inside the stream `node`
        MoveBy,  // relative motion by (x, y)
        Scroll,  // a finished smooth scroll by (x, y)
        Button,  // the evdev button `code` pressed or released
        Key,     // the evdev key `code` pressed or released
        Keysym,  // the keysym `code` pressed or released
    };
    Kind kind = Kind::MoveTo;
    std::uint32_t node = 0;
    double x = 0;
    double y = 0;
    std::int32_t code = 0;
    bool press = false;
    friend bool operator==(const PortalCall&, const PortalCall&) = default;
};

// The input calls waiting for the one in flight, in order. A burst of pointer motion would
// otherwise wait for one answer per move: a call pushed behind one of its own kind of motion
// is merged into it (an absolute move replaces it, a relative move or a scroll adds to it).
// Buttons, keys and keysyms are never merged, and nothing merges across them, so each press and release
// keeps its place among the moves. Only calls not yet taken are merged.
//
// Beyond `capacity` waiting calls the desktop has stopped answering, and a push is refused;
// but the release of what the session holds is always taken, so that a full queue never leaves
// a key or button down. A release of what it does not hold is refused there: nothing is down.
class PortalCallQueue {
  public:
    explicit PortalCallQueue(std::size_t capacity) : capacity_(capacity) {}

    // False when the call is refused.
    bool push(const PortalCall& call);
    // The oldest waiting call, no longer to be merged into.
    std::optional<PortalCall> take();
    // Forgets what waits and what is held: the session has ended, and its devices with it.
    void clear();

    std::size_t size() const { return calls_.size(); }
    bool empty() const { return calls_.empty(); }
    // Whether the session holds the button or key once the calls pushed so far are sent.
    bool holds(PortalCall::Kind kind, std::int32_t code) const {
        return held_.contains({kind, code});
    }

  private:
    bool merged(const PortalCall& call);

    std::size_t capacity_;
    std::deque<PortalCall> calls_;
    std::set<std::pair<PortalCall::Kind, std::int32_t>> held_;
};

}  // namespace vornik
