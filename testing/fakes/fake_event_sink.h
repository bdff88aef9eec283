#pragma once

#include <functional>
#include <vector>

#include "ports/event_sink.h"

namespace vornik {

// Records every event; `accept` false plays a platform that cannot create events.
class FakeEventSink final : public EventSink {
  public:
    bool post(const SyntheticEvent& event) override {
        events.push_back(event);
        if (onPost) onPost(event);
        return accept;
    }

    std::vector<SyntheticEvent> events;
    bool accept = true;
    std::function<void(const SyntheticEvent&)> onPost;
};

}  // namespace vornik
