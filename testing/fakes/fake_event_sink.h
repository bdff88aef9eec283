#pragma once

#include <functional>
#include <vector>

#include "ports/event_sink.h"

namespace vornik {

// Records every event and each restoring of typing; `accept` false plays a platform that cannot create events.
class FakeEventSink final : public EventSink {
  public:
    bool post(const SyntheticEvent& event) override {
        events.push_back(event);
        if (onPost) onPost(event);
        return accept;
    }
    void restoreTyping() override { ++typingRestored; }

    std::vector<SyntheticEvent> events;
    bool accept = true;
    int typingRestored = 0;
    std::function<void(const SyntheticEvent&)> onPost;
};

}  // namespace vornik
