#pragma once

#include <cstdint>
#include <set>

#include "ports/event_sink.h"

namespace vornik {

// Follows the posted events the way the system would: what went down and has not come up.
class HeldTrackingSink final : public EventSink {
  public:
    bool post(const SyntheticEvent& e) override {
        switch (e.type) {
            case EventType::KeyDown:
            case EventType::KeyUp:
            case EventType::FlagsChanged:
                track(keys, e.keyCode, e.keyDown);
                break;
            case EventType::LeftMouseDown:
            case EventType::LeftMouseUp:
                track(buttons, 0, e.type == EventType::LeftMouseDown);
                break;
            case EventType::RightMouseDown:
            case EventType::RightMouseUp:
                track(buttons, 2, e.type == EventType::RightMouseDown);
                break;
            case EventType::OtherMouseDown:
            case EventType::OtherMouseUp:
                track(buttons, e.buttonNumber.value_or(1), e.type == EventType::OtherMouseDown);
                break;
            default:
                break;
        }
        return true;
    }

    std::set<std::int64_t> keys;
    std::set<std::int64_t> buttons;

  private:
    static void track(std::set<std::int64_t>& held, std::int64_t what, bool down) {
        if (down) {
            held.insert(what);
        } else {
            held.erase(what);
        }
    }
};

}  // namespace vornik
