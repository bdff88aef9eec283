// The core's own cost per input event, with a sink that does nothing.
#include <benchmark/benchmark.h>

#include "input/injector.h"

namespace vornik {
namespace {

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
    std::vector<DisplayInfo> activeDisplays() override { return {{mainDisplayBounds(), {}}}; }
    Rect mainDisplayBounds() override { return {0, 0, 1920, 1080}; }
};

struct Fixture {
    OneDisplay displays;
    NullSink sink;
    StillClock clock;
    Injector injector{displays, sink, clock};
};

void handleMove(benchmark::State& state) {
    Fixture f;
    const auto event = nlohmann::json::parse(R"({"t": "move", "x": 0.4321, "y": 0.8765})");
    for (auto _ : state) f.injector.handle(event);
}
BENCHMARK(handleMove);

void handleKey(benchmark::State& state) {
    Fixture f;
    const auto down = nlohmann::json::parse(R"({"t": "key", "code": "KeyA", "down": true})");
    const auto up = nlohmann::json::parse(R"({"t": "key", "code": "KeyA", "down": false})");
    for (auto _ : state) {
        f.injector.handle(down);
        f.injector.handle(up);
    }
    state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(handleKey);

// Parsing the wire text, for scale: the controller parses every message before handle.
void parseMove(benchmark::State& state) {
    const std::string text = R"({"t": "move", "x": 0.4321, "y": 0.8765})";
    for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
}
BENCHMARK(parseMove);

}  // namespace
}  // namespace vornik
