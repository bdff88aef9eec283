// The real program on a GNOME desktop of several monitors: the person shares all of them with
// the helper's own portal session, and the technician's picture shows one. The helper controls
// the monitor of the picture's size, found among the portal's streams by their positions, and
// moves nothing when the size fits two monitors, which nothing on this desktop can tell apart.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/atspi_bus.h"
#include "support/atspi_tree.h"
#include "support/input_probe.h"
#include "support/param_name.h"
#include "support/scripted_service.h"
#include "support/wayland_stack.h"
#include "support/xvfb_server.h"

namespace vornik {
namespace {

using nlohmann::json;
using test::VirtualMonitor;
using test::WaylandStack;

constexpr int deadlineMs = 30000;
// Within this many pixels of the spot asked for, as the technician sees it.
constexpr double clickTolerance = 2;
constexpr double dotTolerance = 6;
// A spot of the shared monitor, as a fraction of its picture, off the helper's window, which
// the desktop puts in the middle of the primary monitor.
constexpr double spotX = 0.2;
constexpr double spotY = 0.8;

struct Arrangement {
    const char* name;
    std::vector<VirtualMonitor> monitors;  // the first is primary
    std::size_t shared;                    // the one the technician's picture shows
    bool sizeTells;                        // whether no other monitor has its size
};

void PrintTo(const Arrangement& row, std::ostream* out) {
    *out << row.name;
}

std::vector<Arrangement> arrangements() {
    return {
        // primary 1280x800 at (0,0) | 1920x1080 at (1280,0), the primary shared
        {"PrimaryBesideABiggerOne", {{0, 0, 1280, 800}, {1280, 0, 1920, 1080}}, 0, true},
        // primary 1280x800 at (0,0) | 1920x1080 at (1280,0), the second shared
        {"BiggerBesideASmallerPrimary", {{0, 0, 1280, 800}, {1280, 0, 1920, 1080}}, 1, true},
        // primary 1920x1080 at (0,0) | 1280x800 at (1920,0)
        //                            | 1024x768 below the primary at (0,1080), shared
        {"SmallerBelowAmongThree",
         {{0, 0, 1920, 1080}, {1920, 0, 1280, 800}, {0, 1080, 1024, 768}},
         2,
         true},
        // primary 1920x1080 at (0,0) | 1920x1080 at (1920,0), the second shared
        {"SecondOfTwoIdentical", {{0, 0, 1920, 1080}, {1920, 0, 1920, 1080}}, 1, false},
    };
}

json input(json event) {
    return {{"type", "input"}, {"e", std::move(event)}};
}

class SharedMonitorOnWayland : public ::testing::TestWithParam<Arrangement> {
  protected:
    void SetUp() override {
        const Arrangement& row = GetParam();
        monitor_ = row.monitors[row.shared];
        try {
            xvfb_ = std::make_unique<test::XvfbServer>(1024, 768);
            stack_ = std::make_unique<WaylandStack>(WaylandStack::Parts::Desktop,
                                                    WaylandStack::Flavour::Gnome, row.monitors);
            probe_ = std::make_unique<test::InputProbe>(*stack_, monitor_);
        } catch (const std::exception& e) {
            FAIL() << "the desktop did not start: " << e.what();
        }
        service_ = std::make_unique<e2e::ScriptedService>();
        ASSERT_TRUE(service_->listen());
        QProcessEnvironment environment = stack_->environment();
        // The helper's window on an X server of its own, as under XWayland, so that the
        // desktop's dialog does not take the probe's place.
        environment.insert(QStringLiteral("DISPLAY"), QString::fromStdString(xvfb_->displayName()));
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

    void TearDown() override {
        if (helper_ && helper_->state() != QProcess::NotRunning) {
            helper_->terminate();
            if (!helper_->waitForFinished(deadlineMs)) helper_->kill();
            helper_->waitForFinished(deadlineMs);
        }
    }

    // Allowed in the helper and in the desktop's dialog, with every monitor shared, and bound
    // to a picture of the shared monitor's size.
    void toBound() {
        ASSERT_TRUE(service_->waitForMessage(e2e::ofType("hello")));
        service_->send(
            {{"type", "offer"}, {"techName", "Dana"}, {"customer", "Sam"}, {"code", "123456"}});
        stack_->pressButton(QStringLiteral("Allow"), helper_->processId());
        stack_->answerDialog(test::DialogAnswer::Allow);
        ASSERT_TRUE(service_->waitForMessage(e2e::ofType("bind")));
        // Input that comes while the dialog is still there may reach nobody: it has gone once
        // the probe has the focus, which the dialog took.
        ASSERT_TRUE(probe_->waitFor("focus in")) << probe_->seen();
        service_->send({{"type", "bound"},
                        {"screen", {{"width", monitor_.width}, {"height", monitor_.height}}}});
    }

    // The last "display" message of that state.
    std::optional<json> displayMessage(const std::string& state) {
        return service_->waitForMessage(
            [&state](const json& m) { return m["type"] == "display" && m["state"] == state; });
    }

    // What the helper's window says, as a screen reader reads it.
    std::vector<std::string> helperReads() {
        test::AccessibilityBus bus(test::AccessibilityBus::Existing{
            stack_->environment().value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")).toStdString()});
        std::vector<std::string> said;
        for (const test::AccessibleRef& application :
             bus.applications("vornik-helper", helper_->processId())) {
            if (const std::optional<test::AccessibleNode> read = bus.read(application)) {
                for (std::string& line : test::readingOrder(*read)) said.push_back(std::move(line));
            }
        }
        return said;
    }

    VirtualMonitor monitor_;
    std::unique_ptr<test::XvfbServer> xvfb_;
    std::unique_ptr<WaylandStack> stack_;
    std::unique_ptr<test::InputProbe> probe_;
    std::unique_ptr<e2e::ScriptedService> service_;
    std::unique_ptr<QProcess> helper_;
};

// "button press 1 X Y" in the probe's pixels, which are the monitor's own.
bool pressNear(const std::string& line, double x, double y) {
    double seenX = 0;
    double seenY = 0;
    if (std::sscanf(line.c_str(), "button press 1 %lf %lf", &seenX, &seenY) != 2) return false;
    return std::abs(seenX - x) <= clickTolerance && std::abs(seenY - y) <= clickTolerance;
}

TEST_P(SharedMonitorOnWayland, TheClickLandsOnTheSharedMonitorOrNowhere) {
    ASSERT_NO_FATAL_FAILURE(toBound());
    const double x = spotX * (monitor_.width - 1);
    const double y = spotY * (monitor_.height - 1);

    if (!GetParam().sizeTells) {
        // No marker can be placed on a monitor of this desktop's choosing: the helper says at
        // once that it cannot tell, and no input goes anywhere.
        const std::optional<json> unknown = displayMessage("unknown");
        ASSERT_TRUE(unknown);
        EXPECT_FALSE(service_->hasMessage(
            [](const json& m) { return m["type"] == "display" && m["state"] != "unknown"; }));
        std::vector<std::string> said;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                said = helperReads();
                return std::ranges::any_of(said, [](const std::string& line) {
                    return line.find("could not be found") != std::string::npos;
                });
            },
            deadlineMs))
            << testing::PrintToString(said);
        service_->send(input({{"t", "down"}, {"b", 0}, {"x", spotX}, {"y", spotY}}));
        service_->send(input({{"t", "up"}, {"b", 0}, {"x", spotX}, {"y", spotY}}));
        // Nothing to wait for when nothing comes: a second is ample for a click that would.
        EXPECT_EQ(probe_->nextStartingWith("button", 1000), "") << probe_->seen();
        return;
    }

    const std::optional<json> shown = displayMessage("shown");
    ASSERT_TRUE(shown);
    EXPECT_EQ((*shown)["width"], monitor_.width);
    EXPECT_EQ((*shown)["height"], monitor_.height);

    service_->send(input({{"t", "move"}, {"x", spotX}, {"y", spotY}}));
    service_->send(input({{"t", "down"}, {"b", 0}, {"x", spotX}, {"y", spotY}}));
    service_->send(input({{"t", "up"}, {"b", 0}, {"x", spotX}, {"y", spotY}}));
    const std::string press = probe_->nextStartingWith("button press");
    EXPECT_TRUE(pressNear(press, x, y))
        << "pressed at \"" << press << "\", not near " << x << " " << y << "\n"
        << probe_->seen();

    // The dot the console draws, from the pointer the screen cast shows.
    const auto dotNear = [&](const json& m) {
        return m["type"] == "pointer" && m["v"] == true &&
               std::abs(m["x"].get<double>() * monitor_.width - x) <= dotTolerance &&
               std::abs(m["y"].get<double>() * monitor_.height - y) <= dotTolerance;
    };
    EXPECT_TRUE(service_->waitForMessage(dotNear));
}

INSTANTIATE_TEST_SUITE_P(Arrangements, SharedMonitorOnWayland, ::testing::ValuesIn(arrangements()),
                         paramName<Arrangement>);

}  // namespace
}  // namespace vornik
