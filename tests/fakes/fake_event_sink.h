#pragma once

#include <vector>

#include "platform/event_sink.h"

namespace vornik {

// Records every event; `accept` false plays a platform that cannot create events.
class FakeEventSink final : public EventSink {
  public:
    bool post(const SyntheticEvent& event) override {
        events.push_back(event);
        return accept;
    }

    std::vector<SyntheticEvent> events;
    bool accept = true;
};

}  // namespace vornik
