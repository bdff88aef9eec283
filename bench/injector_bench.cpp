// The core's own cost per input event, with a sink that does nothing.
#include <benchmark/benchmark.h>

#include "core/input/injector.h"
#include "core/input/input_event.h"
#include "core/input/key_codes.h"

namespace vornik {
namespace {

// Times Injector::handle on events built beforehand, with a fixed display, a fixed clock and an
// empty sink so that the surroundings cost little and never vary. The later benchmarks time the
// earlier stages apart: reading an event from parsed JSON, and parsing the text. For a move, the
// three times together approximate the way from wire text to sink.
class NullSink final : public EventSink {
  public:
    bool post(const SyntheticEvent& event) override {
        benchmark::DoNotOptimize(&event);
        return true;
    }
};

class StillClock final : public Clock {
  public:
    double uptime() override { return 1.0; }
    double doubleClickInterval() override { return 0.5; }
};

class OneDisplay final : public Displays {
  public:
    // Builds a new vector on each call, so a handle that asks for the displays pays for that
    // allocation too.
    std::vector<DisplayInfo> activeDisplays() override { return {{mainDisplayBounds(), {}}}; }
    Rect mainDisplayBounds() override { return {0, 0, 1920, 1080}; }
};

struct Fixture {
    OneDisplay displays;
    NullSink sink;
    StillClock clock;
    // Must stay last: members are initialized in declaration order, and the injector is built from
    // the three above.
    Injector injector{displays, sink, clock};
};

void handleMove(benchmark::State& state) {
    Fixture f;
    const InputEvent event = input::Move{{0.4321, 0.8765}};
    for (auto _ : state) f.injector.handle(event);
}
BENCHMARK(handleMove);

void handleKey(benchmark::State& state) {
    Fixture f;
    const InputEvent down = input::Key{keyNamed("KeyA").value(), true};
    const InputEvent up = input::Key{keyNamed("KeyA").value(), false};
    // Each press is released in the same iteration, so no key stays down into the next one. The
    // reported time covers both events, hence two items per iteration below.
    for (auto _ : state) {
        f.injector.handle(down);
        f.injector.handle(up);
    }
    state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(handleKey);

// Reading the event from its JSON, and parsing the wire text, for scale: every input message
// is parsed and read before handle.
void readMove(benchmark::State& state) {
    // Parsed once outside the loop, so only the reading is timed.
    const auto json = nlohmann::json::parse(R"({"t": "move", "x": 0.4321, "y": 0.8765})");
    for (auto _ : state) benchmark::DoNotOptimize(readInputEvent(json));
}
BENCHMARK(readMove);

void readKey(benchmark::State& state) {
    const auto json = nlohmann::json::parse(R"({"t": "key", "code": "KeyA", "down": true})");
    for (auto _ : state) benchmark::DoNotOptimize(readInputEvent(json));
}
BENCHMARK(readKey);

void parseMove(benchmark::State& state) {
    const std::string text = R"({"t": "move", "x": 0.4321, "y": 0.8765})";
    // The time includes destroying the parsed value, a temporary that ends with each iteration.
    for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
}
BENCHMARK(parseMove);

}  // namespace
}  // namespace vornik
