// Feeds arbitrary frames to a controller under active control. Each line is one text frame;
// a few lines are the user or the connection instead: "B" a binary frame, "F" the connection
// fails, "S" Stop control, "A" Allow, "D" Don't Allow, "R" Try again, "T" time passes. After
// every step, outside active control nothing may be held, reported or floating; at the end
// the application quits and nothing may stay held.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <variant>

#include "fakes/fake_system.h"
#include "fakes/held_tracking_sink.h"
#include "core/session/controller.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vornik;
    FakeSystem system;
    HeldTrackingSink sink;
    auto controller = Controller::create(system.services(sink), FakeSystem::settings());
    const auto frame = [&](std::string_view text, Answer::Kind kind = Answer::Kind::Text) {
        system.serviceSends(std::string(text), kind);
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
            system.connector.last().fail();
            system.scheduler.runPending();
        } else if (line == "S") {
            controller->stop();
        } else if (line == "A") {
            controller->allow();
        } else if (line == "D") {
            controller->decline();
        } else if (line == "R") {
            controller->start();
        } else if (line == "T") {
            system.scheduler.advance(0.35);
        } else {
            frame(line);
        }
        if (!std::holds_alternative<phase::Active>(controller->phase()) &&
            (!sink.keys.empty() || !sink.buttons.empty() || controller->isReportingPointer() ||
             system.windowLevels.level != WindowLevel::Normal)) {
            std::abort();
        }
    }
    controller->shutdown();
    const Injector& injector = controller->injector();
    if (!injector.pressed().holdsNothing() || !sink.keys.empty() || !sink.buttons.empty() ||
        controller->isConnected() || system.scheduler.runningTimers() != 0) {
        std::abort();
    }
    return 0;
}
