// Qt's and GoogleTest's headers before Xlib's, whose macros clash with their names.
#include <QTest>

#include <gtest/gtest.h>

#include "helper_on_xvfb.h"

#include <cstdlib>
#include <exception>

#include "support/timeouts.h"

#include <X11/keysym.h>

namespace vornik::e2e {

namespace {

// launchHelper waits for both names, the title on the X display and the application name on the
// accessibility bus.
constexpr const char* windowTitle = "Vornik Helper";
constexpr const char* applicationName = "vornik-helper";

// The given options, if any, followed by ours.
std::string withOptions(const char* variable, const std::string& ours) {
    const char* given = std::getenv(variable);
    // An empty variable counts as unset, which avoids a leading colon. Given "a=1" and ours "b=2",
    // the result is "a=1:b=2".
    return given != nullptr && *given != '\0' ? std::string(given) + ":" + ours : ours;
}

// What Qt leaves behind at exit is not the helper's (see the suppressions file); telling it
// apart takes whole allocation stacks, through Qt's libraries without frame pointers.
std::string leakOptions() {
    return withOptions("LSAN_OPTIONS", std::string("suppressions=") + VORNIK_LSAN_SUPPRESSIONS);
}
std::string sanitizerOptions() {
    return withOptions("ASAN_OPTIONS", "fast_unwind_on_malloc=0");
}

// Searches depth first and skips whatever lies under an object that is not showing, so a name
// inside a hidden screen does not count as shown.
bool showsObjectNamed(const test::AccessibleNode& node, std::string_view name) {
    if (!node.showing) return false;
    if (node.name == name) return true;
    for (const test::AccessibleNode& child : node.children) {
        if (showsObjectNamed(child, name)) return true;
    }
    return false;
}

}  // namespace

void HelperOnXvfb::startServer(int width, int height, const std::vector<test::Monitor>& monitors) {
    try {
        server_ = std::make_unique<test::XvfbServer>(width, height);
        if (!monitors.empty()) server_->setMonitors(monitors);
    } catch (const std::exception& e) {
        // A server whose monitors could not be set is dropped as well. The reason is kept for
        // launchHelper, which fails the test with it when it finds no server.
        server_.reset();
        startError_ = e.what();
    }
}

void HelperOnXvfb::stopServer() {
    server_.reset();
}

void HelperOnXvfb::startHelper() {
    // A fatal failure returns only from the function it occurs in, so without this wrapper the
    // waits below would run with no helper started.
    ASSERT_NO_FATAL_FAILURE(launchHelper());
    ASSERT_TRUE(service_.waitForClient()) << log();
    ASSERT_TRUE(service_.waitForMessage(ofType("hello"))) << log();
}

// Starts what the helper depends on before the helper itself, because its environment needs the
// display name, the bus address and the service's URL. A wrapper command goes in front of the
// helper's path, and an empty serverUrl means the scripted service.
void HelperOnXvfb::launchHelper(const std::vector<std::string>& wrapper,
                                const std::string& serverUrl) {
    ASSERT_NE(server_, nullptr) << "Xvfb did not start: " << startError_;
    display_.reset(XOpenDisplay(server_->displayName().c_str()));
    ASSERT_NE(display_, nullptr) << "cannot open " << server_->displayName();
    try {
        bus_.emplace(runtimeDirectory_.path());
    } catch (const std::exception& e) {
        FAIL() << "the accessibility bus did not start: " << e.what();
    }
    ASSERT_TRUE(service_.listen());
    std::vector<std::string> command = wrapper;
    command.emplace_back(VORNIK_HELPER_PATH);
    Environment environment{{"DISPLAY", server_->displayName()},
                            {"VORNIK_SERVER", serverUrl.empty() ? service_.url() : serverUrl},
                            {"XDG_RUNTIME_DIR", runtimeDirectory_.path()},
                            {"DBUS_SESSION_BUS_ADDRESS", bus_->sessionBusAddress()},
                            {"AT_SPI_BUS_ADDRESS", std::nullopt},
                            {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"},
                            {"QT_QPA_PLATFORM", std::nullopt},
                            {"LSAN_OPTIONS", leakOptions()},
                            {"ASAN_OPTIONS", sanitizerOptions()}};
    // Applied last, so a locale entry replaces a setting of the same name above.
    for (const auto& [name, value] : locale_) environment[name] = value;
    helper_.emplace(command, environment);
    // qWaitFor keeps Qt's events running between the polls. The window found is kept for later
    // use, such as taking the focus.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            window_ = findWindowTitled(display(), windowTitle);
            return window_.has_value();
        },
        deadlineMs))
        << "no window titled " << windowTitle << log();
    application_ = bus_->waitForApplication(applicationName);
    ASSERT_TRUE(application_) << "no application " << applicationName << log();
}

// Can be called at any stage of a launch, so it adds just the parts that exist by then.
std::string HelperOnXvfb::log() const {
    std::string text;
    if (helper_) text += "\nhelper's stderr:\n" + helper_->standardError();
    if (bus_) text += "\naccessibility bus:\n" + bus_->log();
    return text;
}

std::optional<test::AccessibleNode> HelperOnXvfb::readWindow() {
    if (!application_) return std::nullopt;
    const std::optional<test::AccessibleNode> application = bus_->read(*application_);
    if (!application) return std::nullopt;
    std::optional<test::AccessibleNode> window;
    for (const test::AccessibleNode& child : application->children) {
        if (!child.showing) continue;
        // A second showing window makes the reading ambiguous, so the result is empty, just as
        // when none shows.
        if (window) return std::nullopt;
        window = child;
    }
    return window;
}

bool HelperOnXvfb::waitForShown(std::string_view name) {
    return QTest::qWaitFor(
        [&] {
            // The tree is read afresh at each poll, since a reading is a snapshot that does not
            // follow the screen.
            const std::optional<test::AccessibleNode> window = readWindow();
            return window && showsObjectNamed(*window, name);
        },
        deadlineMs);
}

void HelperOnXvfb::focusOn(Window window) {
    focus(display(), window);
    // X handles the request asynchronously; keys sent before the focus arrives could go elsewhere.
    ASSERT_TRUE(QTest::qWaitFor([&] { return hasFocus(display(), window); }, deadlineMs));
}

// holds is the whole text expected in the field, which may be more than was typed: "456" after an
// earlier "123" gives "123456".
void HelperOnXvfb::typeAndSubmit(std::string_view typed, const std::string& holds) {
    typeText(display(), typed);
    std::string seen;
    const bool arrived = QTest::qWaitFor(
        [&] {
            const std::optional<test::AccessibleNode> window = readWindow();
            if (!window) return false;
            const std::vector<const test::AccessibleNode*> focused = test::focusedObjects(*window);
            // Anything but exactly one focused object reads as empty. The last value seen goes
            // into the failure message.
            seen = focused.size() == 1 ? focused.front()->text : "";
            return seen == holds;
        },
        deadlineMs);
    ASSERT_TRUE(arrived) << "the focused field holds '" << seen << "', not '" << holds << "'"
                         << log();
    // Return is sent only once the field holds the full text, or it could submit part of it.
    tapKey(display(), XK_Return);
}

}  // namespace vornik::e2e
