#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "helper_process.h"
#include "support/scripted_service.h"
#include "support/x_desktop.h"
#include "support/atspi_bus.h"
#include "support/atspi_tree.h"
#include "support/xvfb_server.h"

namespace vornik::e2e {

// The real helper on an Xvfb its test suite shares, with a service scripted by the test and an
// accessibility bus of its own, through which the test reads the window as a screen reader
// does. Used as a base of the suites' fixtures.
class HelperOnXvfb {
  protected:
    // For SetUpTestSuite and TearDownTestSuite; a server that does not start fails each test.
    static void startServer(int width, int height, const std::vector<test::Monitor>& monitors);
    static void stopServer();

    // Starts the helper and waits for its window, its hello and its accessible application.
    // Call with ASSERT_NO_FATAL_FAILURE.
    void startHelper();
    // Starts the helper, run by `wrapper` when there is one (a program that ends by running
    // the rest of its arguments), and waits for its window and its accessible application
    // only. The helper connects to `serverUrl` when given one, else to the scripted service.
    // Call with ASSERT_NO_FATAL_FAILURE.
    void launchHelper(const std::vector<std::string>& wrapper = {},
                      const std::string& serverUrl = {});

    Display* display() const { return display_.get(); }
    // The helper's output and the buses', for failure messages.
    std::string log() const;

    // The helper's one showing window, as a screen reader reads it.
    std::optional<test::AccessibleNode> readWindow();
    // Waits until the window shows an object of that name: the screens are told apart by
    // their texts.
    bool waitForShown(std::string_view name);
    // Gives the helper's window the X input focus. Call with ASSERT_NO_FATAL_FAILURE.
    void focusOn(Window window);
    // Types into the focused field until it holds `holds`, then presses Return. While a
    // screen reader may listen, Qt hands each key to the widgets only once the accessibility
    // registry has answered for it, but Return acts through a shortcut at once.
    void typeAndSubmit(std::string_view typed, const std::string& holds);

    // The locale the helper runs in: the variables a suite sets over the environment's.
    Environment locale_;

    static inline std::unique_ptr<test::XvfbServer> server_;
    static inline std::string startError_;

    TemporaryDirectory runtimeDirectory_;
    DisplayHandle display_;
    IgnoredXErrors ignoredErrors_;
    std::optional<test::AccessibilityBus> bus_;
    ScriptedService service_;
    std::optional<HelperProcess> helper_;
    std::optional<Window> window_;
    std::optional<test::AccessibleRef> application_;
};

}  // namespace vornik::e2e
