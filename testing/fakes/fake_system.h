#pragma once

#include <string>

#include "fakes/fake_clock.h"
#include "fakes/fake_connection.h"
#include "fakes/fake_displays.h"
#include "fakes/fake_platform.h"
#include "fakes/fake_scheduler.h"
#include "core/session/controller.h"

namespace vornik {

// Everything a controller needs of the system, as fakes, but the event sink, which each user
// picks. Two displays: main 1920x1080 at (0,0) | 2560x1440 at (1920,0).
struct FakeSystem {
    FakeSystem() {
        displays.list = {{{0, 0, 1920, 1080}, PixelSize{1920, 1080}},
                         {{1920, 0, 2560, 1440}, PixelSize{2560, 1440}}};
        displays.main = {0, 0, 1920, 1080};
    }

    ControllerServices services(EventSink& sink) {
        return {connector, scheduler, windowLevels, permission, pointer,
                displays,  markers,   sink,         clock};
    }
    static ControllerSettings settings() {
        return {"linux", "1.2.3", "wss://service.example/ws/helper"};
    }

    // The service sends one frame on the current connection and the main loop runs.
    void serviceSends(const std::string& frame, Answer::Kind kind = Answer::Kind::Text) {
        connector.last().deliver(kind, frame);
        scheduler.runPending();
    }

    FakeScheduler scheduler;
    FakeConnector connector{scheduler};
    FakeWindowLevels windowLevels;
    FakeInputPermission permission;
    FakePointerLocation pointer;
    FakeDisplays displays;
    FakeDisplayMarkers markers;
    FakeClock clock;
};

}  // namespace vornik
