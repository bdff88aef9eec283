// Input frames through the controller: parse, dispatch and the injector with a sink that
// does nothing, next to parsing the same frame alone.
#include <benchmark/benchmark.h>

#include "core/session/controller.h"
#include "core/session/protocol.h"
#include "fakes/fake_system.h"

namespace vornik {
namespace {

// Both benchmarks use one move frame, serialized once. The first sends it through a bound
// Controller by way of the fake system, and the second only parses it, so the gap between their
// times is roughly what dispatch and injection add. The session is set up before the timed loop
// and stays out of the measurement.
const std::string moveFrame = nlohmann::json{{"type", protocol::type::input},
                                             {"e", {{"t", "move"}, {"x", 0.4321}, {"y", 0.8765}}}}
                                  .dump();

class NullSink final : public EventSink {
  public:
    bool post(const SyntheticEvent& event) override {
        // Counts the event as used, so the compiler cannot drop the work of building it.
        benchmark::DoNotOptimize(&event);
        return true;
    }
};

void controllerInputFrames(benchmark::State& state) {
    FakeSystem system;
    NullSink sink;
    // Declared after the system and the sink it is built from, so it is destroyed before them.
    auto controller = Controller::create(system.services(sink), FakeSystem::settings());
    controller->start();
    const auto frame = [&](const std::string& text) { system.serviceSends(text); };
    // Offer, allow() and bound go through in this order before the first input frame.
    frame(nlohmann::json{{"type", protocol::type::offer}}.dump());
    controller->allow();
    frame(nlohmann::json{{"type", protocol::type::bound},
                         {"screen", {{"width", 2560}, {"height", 1440}}}}
              .dump());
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
