#pragma once

#include <optional>
#include <set>

#include "ports/event_sink.h"

namespace vornik {

// Follows the posted events the way the system would: what went down and has not come up.
class HeldTrackingSink final : public EventSink {
  public:
    bool post(const SyntheticEvent& e) override {
        switch (e.kind) {
            case EventKind::KeyDown:
            case EventKind::KeyUp:
                track(keys, e.key, e.kind == EventKind::KeyDown);
                break;
            case EventKind::ButtonDown:
            case EventKind::ButtonUp:
                if (e.button) track(buttons, *e.button, e.kind == EventKind::ButtonDown);
                break;
            default:
                break;
        }
        return true;
    }

    std::set<KeyId> keys;
    std::set<PhysicalButton> buttons;

  private:
    template <typename T>
    static void track(std::set<T>& held, T what, bool down) {
        if (down) {
            held.insert(what);
        } else {
            held.erase(what);
        }
    }
};

}  // namespace vornik
