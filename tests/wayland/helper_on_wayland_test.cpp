// The real program on a Wayland desktop: its window on an X server of its own, as under
// XWayland, and its input through the desktop's portal to a native Wayland window.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTest>

#include <cmath>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/atspi_bus.h"
#include "support/atspi_tree.h"
#include "support/scripted_service.h"
#include "core/input/key_codes.h"
#include "support/wayland_stack.h"
#include "support/xvfb_server.h"
#include "support/input_probe.h"
#include "replayed_events.h"

namespace vornik {
namespace {

using nlohmann::json;
using test::DialogAnswer;
using test::probeKey;
using test::WaylandStack;

constexpr int endDeadlineMs = 30000;

json input(json event) {
    return {{"type", "input"}, {"e", std::move(event)}};
}

// A visible pointer report at (x, y) of the bound monitor, to the pixel.
e2e::ScriptedService::Match pointerAt(double x, double y) {
    return [x, y](const json& m) {
        return m["type"] == "pointer" && m["v"] == true &&
               std::abs(m["x"].get<double>() - x) < 0.002 &&
               std::abs(m["y"].get<double>() - y) < 0.002;
    };
}

class HelperOnWayland : public ::testing::Test {
  public:  // the table rows of the tests drive the fixture from lambdas
    static void SetUpTestSuite() { startDesktops(WaylandStack::Flavour::Gnome); }

    static void startDesktops(WaylandStack::Flavour flavour) {
        flavour_ = flavour;
        try {
            xvfb_ = std::make_unique<test::XvfbServer>(1024, 768);
            stack_ = std::make_unique<WaylandStack>(WaylandStack::Parts::Desktop, flavour);
            probe_ = std::make_unique<test::InputProbe>(*stack_);
        } catch (const std::exception& e) {
            probe_.reset();
            stack_.reset();
            xvfb_.reset();
            startError_ = e.what();
        }
    }

    static void TearDownTestSuite() {
        probe_.reset();
        stack_.reset();
        xvfb_.reset();
    }

    void SetUp() override {
        ASSERT_NE(probe_, nullptr) << "the desktops did not start: " << startError_;
        ASSERT_NO_FATAL_FAILURE(startHelper());
    }

    void TearDown() override { stopHelper(); }

    enum class Window { OnXWayland, OnWayland };

    // A new helper, with a service of its own. Call with ASSERT_NO_FATAL_FAILURE.
    void startHelper(Window window = Window::OnXWayland) {
        service_ = std::make_unique<e2e::ScriptedService>();
        ASSERT_TRUE(service_->listen());
        QProcessEnvironment environment = stack_->environment();
        if (window == Window::OnXWayland) {
            environment.insert(QStringLiteral("DISPLAY"),
                               QString::fromStdString(xvfb_->displayName()));
        }
        environment.insert(QStringLiteral("VORNIK_SERVER"),
                           QString::fromStdString(service_->url()));
        environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        environment.insert(QStringLiteral("LSAN_OPTIONS"),
                           QStringLiteral("suppressions=" VORNIK_LSAN_SUPPRESSIONS));
        helper_ = std::make_unique<QProcess>();
        helper_->setProcessEnvironment(environment);
        helper_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        helper_->start(QStringLiteral(VORNIK_HELPER_PATH), {});
        ASSERT_TRUE(helper_->waitForStarted());
        ASSERT_TRUE(service_->waitForClient());
    }

    void stopHelper() {
        if (helper_ && helper_->state() != QProcess::NotRunning) {
            helper_->terminate();
            if (!helper_->waitForFinished(endDeadlineMs)) helper_->kill();
            helper_->waitForFinished(endDeadlineMs);
        }
        helper_.reset();
        service_.reset();
    }

    // Offer, then the helper's "Allow": the desktop's dialog shows.
    void allow() {
        const auto hello = service_->waitForMessage(e2e::ofType("hello"));
        ASSERT_TRUE(hello);
        EXPECT_EQ((*hello)["platform"], "linux-wayland");
        service_->send(
            {{"type", "offer"}, {"techName", "Dana"}, {"customer", "Sam"}, {"code", "123456"}});
        stack_->pressButton(QStringLiteral("Allow"), helper_->processId());
    }

    // Allowed in the helper and in the desktop's dialog, bound to the one monitor.
    void toBound() {
        ASSERT_NO_FATAL_FAILURE(allow());
        if (flavour_ == WaylandStack::Flavour::Gnome) stack_->answerDialog(DialogAnswer::Allow);
        ASSERT_TRUE(service_->waitForMessage(e2e::ofType("bind"))) << "the helper sent:\n"
                                                                   << sent() << stack_->logs();
        service_->send(
            {{"type", "bound"},
             {"screen",
              {{"width", WaylandStack::monitorWidth}, {"height", WaylandStack::monitorHeight}}}});
    }

    // What the helper sent so far, one message a line.
    std::string sent() const {
        std::string lines;
        for (const json& m : service_->received()) lines += m.dump() + "\n";
        return lines;
    }

    // Bound, with the keyboard focus back on the Wayland window once the dialog has gone.
    void toActive() {
        ASSERT_NO_FATAL_FAILURE(toBound());
        if (flavour_ == WaylandStack::Flavour::Gnome) {
            ASSERT_TRUE(probe_->waitFor("focus in")) << probe_->seen();
        }
    }

    struct End {
        const char* what;
        void (*end)(HelperOnWayland&);
        bool killsTheHelper = false;
    };

    // Every way control ends.
    static std::vector<End> ends() {
        return {
            {"unbound",
             [](HelperOnWayland& t) {
                 t.service_->send({{"type", "unbound"}, {"reason", "tech-stopped"}});
             }},
            {"stop",
             [](HelperOnWayland& t) {
                 t.stack_->pressButton(QStringLiteral("Stop control"), t.helper_->processId());
             }},
            {"connection drop", [](HelperOnWayland& t) { t.service_->drop(); }},
            {"quit", [](HelperOnWayland& t) { t.helper_->terminate(); }},
            {"SIGKILL", [](HelperOnWayland& t) { t.helper_->kill(); }, true},
        };
    }

    // A click and a key, replayed at the probe.
    void clickAndType() {
        service_->send(input({{"t", "down"}, {"b", 0}, {"x", 0.5}, {"y", 0.25}}));
        service_->send(input({{"t", "up"}, {"b", 0}, {"x", 0.5}, {"y", 0.25}}));
        EXPECT_TRUE(probe_->waitForAll({"button press 1 640 200", "button release 1 640 200"}))
            << probe_->seen();
        service_->send(input({{"t", "key"}, {"code", "KeyQ"}, {"down", true}}));
        service_->send(input({{"t", "key"}, {"code", "KeyQ"}, {"down", false}}));
        EXPECT_TRUE(probe_->waitForAll({probeKey("KeyQ", true), probeKey("KeyQ", false)}))
            << probe_->seen();
    }

    // Holds a key and a button, ends control as `end` does, and sees both let go.
    void endWithInputHeld(const End& end) {
        ASSERT_NO_FATAL_FAILURE(toActive());
        service_->send(input({{"t", "key"}, {"code", "KeyW"}, {"down", true}}));
        service_->send(input({{"t", "down"}, {"b", 0}, {"x", 0.5}, {"y", 0.5}}));
        ASSERT_TRUE(probe_->waitForAll({probeKey("KeyW", true), "button press 1 640 400"}))
            << probe_->seen();
        end.end(*this);
        EXPECT_TRUE(probe_->waitForAll({probeKey("KeyW", false), "button release 1 640 400"}))
            << probe_->seen();
    }

    static inline std::unique_ptr<test::XvfbServer> xvfb_;
    static inline std::unique_ptr<WaylandStack> stack_;
    static inline std::unique_ptr<test::InputProbe> probe_;
    static inline std::string startError_;
    static inline WaylandStack::Flavour flavour_ = WaylandStack::Flavour::Gnome;
    std::unique_ptr<e2e::ScriptedService> service_;
    std::unique_ptr<QProcess> helper_;
};

TEST_F(HelperOnWayland, ReplaysTheTechniciansInputOnTheSharedMonitor) {
    ASSERT_NO_FATAL_FAILURE(toActive());
    service_->send(input({{"t", "move"}, {"x", 0.25}, {"y", 0.5}}));
    EXPECT_TRUE(probe_->waitFor("motion 320 400")) << probe_->seen();
    clickAndType();
}

// The pointer the technician moved is reported back where the desktop shows it.
TEST_F(HelperOnWayland, ReportsWhereThePointerIs) {
    ASSERT_NO_FATAL_FAILURE(toActive());
    service_->send(input({{"t", "move"}, {"x", 0.75}, {"y", 0.25}}));
    const auto report = service_->waitForMessage(pointerAt(0.75, 0.25));
    EXPECT_TRUE(report) << "pointer reports: " << [this] {
        std::string seen;
        for (const json& m : service_->received()) {
            if (m["type"] == "pointer") seen += m.dump() + "\n";
        }
        return seen;
    }();
}

// Without XWayland the helper's window is a Wayland window, which keeps the focus when the
// dialog goes; the technician clicks where the keys should go, as on any desktop.
TEST_F(HelperOnWayland, ControlsADesktopWithoutXWayland) {
    stopHelper();
    ASSERT_NO_FATAL_FAILURE(startHelper(Window::OnWayland));
    ASSERT_NO_FATAL_FAILURE(toBound());
    // Off the helper's window, which the desktop puts in the middle.
    service_->send(input({{"t", "down"}, {"b", 0}, {"x", 0.9}, {"y", 0.9}}));
    service_->send(input({{"t", "up"}, {"b", 0}, {"x", 0.9}, {"y", 0.9}}));
    ASSERT_TRUE(probe_->waitForAll({"button press 1 1151 719", "focus in"})) << probe_->seen();
    service_->send(input({{"t", "key"}, {"code", "KeyZ"}, {"down", true}}));
    service_->send(input({{"t", "key"}, {"code", "KeyZ"}, {"down", false}}));
    EXPECT_TRUE(probe_->waitForAll({probeKey("KeyZ", true), probeKey("KeyZ", false)}))
        << probe_->seen();
    EXPECT_TRUE(service_->waitForMessage(pointerAt(0.9, 0.9)));
    service_->send(input({{"t", "key"}, {"code", "KeyZ"}, {"down", true}}));
    ASSERT_TRUE(probe_->waitFor(probeKey("KeyZ", true))) << probe_->seen();
    stack_->pressButton(QStringLiteral("Stop control"), helper_->processId());
    EXPECT_TRUE(probe_->waitFor(probeKey("KeyZ", false))) << probe_->seen();
    EXPECT_TRUE(service_->waitForMessage(e2e::ofType("stop")));
}

// Without XWayland too, tools that look for the program's window on the accessibility bus find
// a frame with its title.
TEST_F(HelperOnWayland, WithoutXWaylandTheWindowIsAFrameNamedByItsTitle) {
    stopHelper();
    ASSERT_NO_FATAL_FAILURE(startHelper(Window::OnWayland));
    test::AccessibilityBus bus(test::AccessibilityBus::Existing{
        stack_->environment().value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")).toStdString()});
    std::vector<std::string> windows;
    static_cast<void>(QTest::qWaitFor(
        [&] {
            windows.clear();
            for (const test::AccessibleRef& application :
                 bus.applications("vornik-helper", helper_->processId())) {
                const std::optional<test::AccessibleNode> read = bus.read(application);
                if (!read) continue;
                for (const test::AccessibleNode& child : read->children) {
                    if (child.showing) windows.push_back(test::spoken(child));
                }
            }
            return !windows.empty();
        },
        endDeadlineMs));
    EXPECT_EQ(windows, std::vector<std::string>{"frame: Vornik Helper"});
}

// The desktop's dialog answered without control declines the visit instead of waiting.
TEST_F(HelperOnWayland, ADialogAnsweredWithoutControlDeclines) {
    for (DialogAnswer answer : {DialogAnswer::ShareOnly, DialogAnswer::Cancel}) {
        SCOPED_TRACE(answer == DialogAnswer::Cancel ? "cancelled" : "shared without control");
        if (!helper_) {
            ASSERT_NO_FATAL_FAILURE(startHelper());
        }
        ASSERT_NO_FATAL_FAILURE(allow());
        stack_->answerDialog(answer);
        EXPECT_TRUE(service_->waitForMessage(e2e::ofType("decline")));
        EXPECT_FALSE(service_->hasMessage(e2e::ofType("bind")));
        stopHelper();
    }
}

// Every way control ends lets go of a key and a button held at that moment.
TEST_F(HelperOnWayland, NothingStaysHeldAfterAnyEnd) {
    for (const End& end : ends()) {
        SCOPED_TRACE(end.what);
        if (!helper_) {
            ASSERT_NO_FATAL_FAILURE(startHelper());
        }
        ASSERT_NO_FATAL_FAILURE(endWithInputHeld(end));
        stopHelper();
    }
}

// KDE Plasma: KWin with KDE's portal backend, which grants one monitor without a dialog of
// its own once the person has allowed control in the helper.
class HelperOnKde : public HelperOnWayland {
  public:
    static void SetUpTestSuite() { startDesktops(WaylandStack::Flavour::Kde); }
};

TEST_F(HelperOnKde, ReplaysInputAndReportsThePointer) {
    ASSERT_NO_FATAL_FAILURE(toActive());
    clickAndType();
    // KWin's screen cast speaks of the pointer only when it moves after the stream started,
    // which happens a moment after control began.
    bool reported = false;
    for (int i = 0; !reported && i < 50; ++i) {
        const double x = i % 2 == 0 ? 0.25 : 0.3;
        service_->send(input({{"t", "move"}, {"x", x}, {"y", 0.75}}));
        reported = QTest::qWaitFor([&] { return service_->hasMessage(pointerAt(x, 0.75)); }, 200);
    }
    EXPECT_TRUE(reported);
}

// KWin keeps what is held when a portal session closes, so these pass only because the
// helper lets go first. A killed helper cannot: there KWin keeps the key and the button held.
TEST_F(HelperOnKde, NothingStaysHeldAfterAnyEndButAKill) {
    for (const End& end : ends()) {
        if (end.killsTheHelper) continue;
        SCOPED_TRACE(end.what);
        if (!helper_) {
            ASSERT_NO_FATAL_FAILURE(startHelper());
        }
        ASSERT_NO_FATAL_FAILURE(endWithInputHeld(end));
        stopHelper();
    }
}

}  // namespace
}  // namespace vornik
