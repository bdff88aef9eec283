// Input frames through the controller: parse, dispatch and the injector with a sink that
// does nothing, next to parsing the same frame alone.
#include <benchmark/benchmark.h>

#include "fakes/fake_clock.h"
#include "fakes/fake_connection.h"
#include "fakes/fake_displays.h"
#include "fakes/fake_platform.h"
#include "fakes/fake_scheduler.h"
#include "session/controller.h"

namespace vornik {
namespace {

const std::string moveFrame = R"({"type":"input","e":{"t":"move","x":0.4321,"y":0.8765}})";

class NullSink final : public EventSink {
public:
    bool post(const SyntheticEvent& event) override {
        benchmark::DoNotOptimize(&event);
        return true;
    }
};

void controllerInputFrames(benchmark::State& state) {
    FakeScheduler scheduler;
    FakeConnector connector(scheduler);
    FakeWindows windows;
    FakeTrust trust;
    FakePointerLocation pointer;
    FakeDisplays displays;
    displays.list = {{{0, 0, 1920, 1080}, PixelSize{1920, 1080}}};
    displays.main = {0, 0, 1920, 1080};
    NullSink sink;
    FakeClock clock;
    auto controller =
        Controller::create({connector, scheduler, windows, trust, pointer, displays, sink, clock},
                           {"linux", "dev", "wss://service.example/ws/helper"});
    controller->start();
    const auto frame = [&](const std::string& text) {
        connector.last().deliverText(text);
        scheduler.runPending();
    };
    frame(R"({"type":"offer"})");
    controller->allow();
    frame(R"({"type":"bound","screen":{"width":1920,"height":1080}})");
    for (auto _ : state) frame(moveFrame);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(controllerInputFrames);

void parseInputFrame(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(moveFrame));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(parseInputFrame);

}  // namespace
}  // namespace vornik
