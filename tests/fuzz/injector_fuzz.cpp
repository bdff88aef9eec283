// Feeds arbitrary lines to the injector: a JSON line is handed to handle(), "R" calls
// releaseAll(), "T" moves the clock. After every releaseAll, neither the injector nor the
// stream of posted events may hold anything.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string_view>

#include "fakes/fake_clock.h"
#include "fakes/fake_displays.h"
#include "input/injector.h"

namespace vornik {
namespace {

// Follows the posted events the way the system would: what went down and has not come up.
class HeldTrackingSink final : public EventSink {
  public:
    bool post(const SyntheticEvent& e) override {
        switch (e.type) {
            case EventType::KeyDown:
            case EventType::KeyUp:
            case EventType::FlagsChanged:
                track(keys, e.keyCode, e.keyDown);
                break;
            case EventType::LeftMouseDown:
            case EventType::LeftMouseUp:
                track(buttons, 0, e.type == EventType::LeftMouseDown);
                break;
            case EventType::RightMouseDown:
            case EventType::RightMouseUp:
                track(buttons, 2, e.type == EventType::RightMouseDown);
                break;
            case EventType::OtherMouseDown:
            case EventType::OtherMouseUp:
                track(buttons, e.buttonNumber.value_or(1), e.type == EventType::OtherMouseDown);
                break;
            default:
                break;
        }
        return true;
    }

    std::set<std::int64_t> keys;
    std::set<std::int64_t> buttons;

  private:
    static void track(std::set<std::int64_t>& held, std::int64_t what, bool down) {
        if (down) {
            held.insert(what);
        } else {
            held.erase(what);
        }
    }
};

void releaseAndCheck(Injector& injector, HeldTrackingSink& sink) {
    injector.releaseAll();
    if (!injector.heldKeys.empty() || !injector.heldButtons.empty() || injector.flags != 0 ||
        !sink.keys.empty() || !sink.buttons.empty()) {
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
    HeldTrackingSink sink;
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
            const auto event = nlohmann::json::parse(line, nullptr, false);
            if (!event.is_discarded()) injector.handle(event);
        }
    }
    releaseAndCheck(injector, sink);
    return 0;
}
