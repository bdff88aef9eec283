// Feeds arbitrary frames to a controller under active control. Each line is one text frame;
// a few lines are the user or the connection instead: "B" a binary frame, "F" the connection
// fails, "S" Stop control, "A" Allow, "T" time passes. At the end the application quits and
// nothing may stay held.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fakes/fake_clock.h"
#include "fakes/fake_connection.h"
#include "fakes/fake_displays.h"
#include "fakes/fake_platform.h"
#include "fakes/fake_scheduler.h"
#include "fakes/held_tracking_sink.h"
#include "session/controller.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vornik;
    FakeScheduler scheduler;
    FakeConnector connector(scheduler);
    FakeWindows windows;
    FakeTrust trust;
    FakePointerLocation pointer;
    FakeDisplays displays;
    displays.list = {{{0, 0, 1920, 1080}, PixelSize{1920, 1080}},
                     {{1920, 0, 2560, 1440}, PixelSize{2560, 1440}}};
    displays.main = {0, 0, 1920, 1080};
    HeldTrackingSink sink;
    FakeClock clock;
    auto controller =
        Controller::create({connector, scheduler, windows, trust, pointer, displays, sink, clock},
                           {"linux", "dev", "wss://service.example/ws/helper"});

    const auto frame = [&](std::string_view text, Answer::Kind kind = Answer::Kind::Text) {
        connector.last().deliver(kind, std::string(text));
        scheduler.runPending();
    };
    controller->start();
    frame(R"({"type":"offer","techName":"Ann"})");
    controller->allow();
    frame(R"({"type":"bound","screen":{"width":2560,"height":1440}})");

    std::string_view rest(reinterpret_cast<const char*>(data), size);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        if (line == "B") {
            frame(line, Answer::Kind::Binary);
        } else if (line == "F") {
            connector.last().fail();
            scheduler.runPending();
        } else if (line == "S") {
            controller->stop();
        } else if (line == "A") {
            controller->allow();
        } else if (line == "T") {
            scheduler.advance(0.35);
        } else {
            frame(line);
        }
    }
    controller->shutdown();
    const Injector& injector = controller->injector();
    if (!injector.heldKeys.empty() || !injector.heldButtons.empty() || injector.flags != 0 ||
        !sink.keys.empty() || !sink.buttons.empty() || controller->isConnected() ||
        scheduler.runningTimers() != 0) {
        std::abort();
    }
    return 0;
}
