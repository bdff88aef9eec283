// Feeds arbitrary lines to the injector: a JSON line is read as an input event and handed to
// handle(), "R" calls releaseAll(), "T" moves the clock. After every releaseAll, neither the
// injector nor the stream of posted events may hold anything. Typed text must reach the sink
// as printable Unicode only, with no modifier held.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "fakes/fake_clock.h"
#include "fakes/fake_displays.h"
#include "fakes/held_tracking_sink.h"
#include "ports/event_sink.h"
#include "core/input/injector.h"
#include "core/input/input_event.h"

namespace vornik {
namespace {

bool printable(char32_t c) {
    const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
    const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
    return !control && !surrogate && c <= 0x10FFFF;
}

// Follows what is held, and stops the run at typed text that no sink should get.
class CheckingSink final : public EventSink {
  public:
    bool post(const SyntheticEvent& e) override {
        if (e.kind == EventKind::Text) {
            if (e.text.empty() || e.modifiers != Modifiers{}) std::abort();
            for (char32_t c : e.text) {
                if (!printable(c)) std::abort();
            }
        }
        return held.post(e);
    }
    HeldTrackingSink held;
};

void releaseAndCheck(Injector& injector, CheckingSink& checking) {
    const HeldTrackingSink& sink = checking.held;
    injector.releaseAll();
    if (!injector.pressed().holdsNothing() || !sink.keys.empty() || !sink.buttons.empty()) {
        std::abort();
    }
}

}  // namespace
}  // namespace vornik

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vornik;
    FakeDisplays displays;
    displays.list = {{{0, 0, 1920, 1080}, PixelSize{1920, 1080}},
                     {{1920, 0, 2560, 1440}, PixelSize{2560, 1440}}};
    displays.main = {0, 0, 1920, 1080};
    CheckingSink sink;
    FakeClock clock;
    Injector injector(displays, sink, clock);
    injector.selectDisplay(2560, 1440);

    std::string_view rest(reinterpret_cast<const char*>(data), size);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        if (line == "R") {
            releaseAndCheck(injector, sink);
        } else if (line == "T") {
            clock.advance(0.3);
        } else {
            const auto json = nlohmann::json::parse(line, nullptr, false);
            if (json.is_discarded()) continue;
            if (const std::optional<InputEvent> event = readInputEvent(json))
                injector.handle(*event);
        }
    }
    releaseAndCheck(injector, sink);
    return 0;
}
