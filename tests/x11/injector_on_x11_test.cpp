// The injector driving a real X server through the X11 adapters: two monitors, the
// technician's picture of the second one.
#include <memory>

#include <gtest/gtest.h>

#include "fakes/fake_clock.h"
#include "core/input/injector.h"
#include "adapters/x11/x11_connection.h"
#include "adapters/x11/x11_displays.h"
#include "adapters/x11/x11_event_sink.h"
#include "adapters/x11/x11_pointer_location.h"
#include "adapters/x11/xlib_xtest_requests.h"
#include "support/held_on_server.h"
#include "support/xvfb_server.h"

// Last: Xlib defines macros such as None and Bool that clash with other headers.
#include <X11/Xlib.h>

namespace vornik {
namespace {

using nlohmann::json;

// main "left" 1920x1080 at (0,0) | "right" 2560x1440 at (1920,0)
class InjectorOnX11Test : public ::testing::Test {
  protected:
    // Builds from the server upwards, as each object is constructed from ones made before it. The
    // screen is exactly as wide as both monitors together, 1920 + 2560 = 4480, and as high as the
    // taller one.
    void SetUp() override {
        server_ = std::make_unique<test::XvfbServer>(4480, 1440);
        server_->setMonitors(
            {{"left", 0, 0, 1920, 1080, true}, {"right", 1920, 0, 2560, 1440, false}});
        connection_ = X11Connection::open(server_->displayName().c_str());
        ASSERT_NE(connection_, nullptr);
        calls_ = std::make_unique<XlibXTestRequests>(*connection_);
        sink_ = std::make_unique<X11EventSink>(*calls_);
        displays_ = std::make_unique<X11Displays>(*connection_);
        injector_ = std::make_unique<Injector>(*displays_, *sink_, clock_);
    }

    // Takes the same JSON text a technician's message would carry. Malformed JSON or an event that
    // can't be read throws here and fails the test.
    void handle(const char* event) {
        injector_->handle(readInputEvent(json::parse(event)).value());
    }

    // XSync waits until the server has handled the requests sent so far on this connection, so the
    // answer includes the injector's latest presses.
    test::HeldOnServer held() {
        XSync(connection_->display(), False);
        return test::heldOnServer(connection_->display());
    }

    // Members are destroyed from the last to the first: the injector goes before the sink, and the
    // sink, which may still send requests as it goes, before the connection and the server.
    std::unique_ptr<test::XvfbServer> server_;
    std::unique_ptr<X11Connection> connection_;
    std::unique_ptr<XlibXTestRequests> calls_;
    std::unique_ptr<X11EventSink> sink_;
    std::unique_ptr<X11Displays> displays_;
    FakeClock clock_;
    std::unique_ptr<Injector> injector_;
};

// A fraction spans the monitor's size less one, so 1 lands on the last pixel: 1920 + 1 × 2559 =
// 4479, and 1 × 1439 = 1439.
TEST_F(InjectorOnX11Test, MovesOntoTheSelectedMonitor) {
    // Before a display is selected, the bounds are those of the primary monitor.
    EXPECT_EQ(injector_->bounds(), (Rect{0, 0, 1920, 1080}));
    EXPECT_EQ(injector_->selectDisplay(2560, 1440),
              "display 2560\u00D7"
              "1440");
    X11PointerLocation pointer(*connection_);
    const struct {
        const char* event;
        Point expected;
    } rows[] = {
        {R"({"t": "move", "x": 0, "y": 0})", {1920, 0}},
        {R"({"t": "move", "x": 0.5, "y": 0.5})", {3200, 720}},  // 3199.5, 719.5 rounded
        {R"({"t": "move", "x": 1, "y": 1})", {4479, 1439}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.event);
        handle(row.event);
        EXPECT_EQ(pointer.current(), row.expected);
    }
}

TEST_F(InjectorOnX11Test, ReleaseAllLeavesNothingHeld) {
    injector_->selectDisplay(2560, 1440);
    handle(R"({"t": "key", "code": "ShiftLeft", "down": true})");
    handle(R"({"t": "key", "code": "ControlRight", "down": true})");
    handle(R"({"t": "key", "code": "KeyA", "down": true})");
    handle(R"({"t": "key", "code": "CapsLock", "down": true})");
    handle(R"({"t": "down", "b": 0, "x": 0.5, "y": 0.5})");
    handle(R"({"t": "down", "b": 1, "x": 0.5, "y": 0.5})");
    handle(R"({"t": "down", "b": 2, "x": 0.5, "y": 0.5})");
    handle(R"({"t": "down", "b": 3, "x": 0.5, "y": 0.5})");
    // Confirms the presses arrived; otherwise the check after releaseAll() would pass with nothing
    // ever pressed.
    EXPECT_EQ(held().buttons & (Button1Mask | Button2Mask | Button3Mask),
              Button1Mask | Button2Mask | Button3Mask);
    EXPECT_TRUE(held().anyKeyDown());

    injector_->releaseAll();
    EXPECT_FALSE(held().anything());
}

}  // namespace
}  // namespace vornik
