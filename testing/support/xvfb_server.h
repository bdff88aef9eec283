#pragma once

#include <optional>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace vornik::test {

// A RandR 1.5 monitor on the test server, in root pixels.
struct Monitor {
    std::string name;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool primary = false;
};

// A private Xvfb for one test process. The server dies with the process that started it,
// and is stopped when this object goes, also after a failed assertion.
class XvfbServer {
  public:
    // Throws std::runtime_error, carrying the server's own messages, when Xvfb does not come
    // up.
    // `options` go to Xvfb after the project's own, such as "-tst" for a server without XTEST.
    XvfbServer(int width, int height, const std::vector<std::string>& options = {});
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // ":N", for XOpenDisplay.
    const std::string& displayName() const { return displayName_; }

    // Replaces the monitors set before with these, in this order. Throws std::runtime_error
    // when xrandr refuses one.
    void setMonitors(const std::vector<Monitor>& monitors);
    // With the output off, RandR reports no active monitor besides those set without one.
    void setOutputEnabled(bool enabled);

  private:
    void xrandr(const std::vector<std::string>& arguments) const;

    int width_;
    int height_;
    std::optional<ChildProcess> server_;
    std::string displayName_;
    std::vector<std::string> monitorNames_;
};

}  // namespace vornik::test
