#pragma once

#include <QProcess>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/wayland_stack.h"

namespace vornik::test {

// The test's own Wayland client, filling the monitor, or the one given of several, and
// telling every input event it receives as one line, in that monitor's pixels (see
// input_probe.py).
class InputProbe {
  public:
    // Throws std::runtime_error when the window does not come up.
    explicit InputProbe(const WaylandStack& stack,
                        std::optional<VirtualMonitor> monitor = std::nullopt);
    ~InputProbe();
    InputProbe(const InputProbe&) = delete;
    InputProbe& operator=(const InputProbe&) = delete;

    // Waits for a line equal to `line`, passing over others; false after the deadline.
    bool waitFor(const std::string& line);
    // Waits until each of `lines` has come, in any order, passing over others.
    bool waitForAll(std::vector<std::string> lines);
    // Waits for the next line that starts with `prefix`; empty after the deadline.
    std::string nextStartingWith(const std::string& prefix, int deadlineMs = 10000);

    // The lines read so far, for failure messages.
    std::string seen() const;

  private:
    std::unique_ptr<QProcess> process_;
    std::vector<std::string> seen_;
};

}  // namespace vornik::test
