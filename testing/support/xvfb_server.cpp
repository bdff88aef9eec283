/*
 * Runs a private Xvfb server and changes its monitor layout by running the xrandr program against
 * it. The constructor starts the server with the write end of a pipe, waits for the display number
 * to arrive there and keeps it as the display name, which every later xrandr run needs. Children
 * get an environment without the user's DISPLAY and write to a log, whose text goes into the
 * exception when startup or a command fails.
 */
#include "support/xvfb_server.h"

#include "support/captured_output.h"
#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace vornik::test {
namespace {

// The name Xvfb gives its one RandR output.
constexpr const char* outputName = "screen";
constexpr auto startupDeadline = std::chrono::seconds(10);

// This process's environment without DISPLAY, so that no child reaches the user's session.
std::vector<std::string> isolatedEnvironment() {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        // The equals sign in the prefix keeps variables whose names merely begin with DISPLAY.
        if (std::string_view(*entry).starts_with("DISPLAY=")) continue;
        environment.emplace_back(*entry);
    }
    return environment;
}

// stdout and stderr go to `log`; `passFd` stays open across exec.
pid_t spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
            const UniqueFd& log, int passFd) {
    return spawnChild(arguments, environment, {log.get(), log.get(), passFd});
}

// Xvfb writes its display number and a newline once it accepts connections.
std::string readDisplayNumber(const UniqueFd& pipe) {
    // Fixed once, so interrupted polls and bytes arriving slowly all draw on the same ten seconds.
    const auto deadline = std::chrono::steady_clock::now() + startupDeadline;
    std::string number;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) throw std::runtime_error("Xvfb did not report a display in time");
        pollfd request{pipe.get(), POLLIN, 0};
        const int ready = poll(&request, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno != EINTR) throw systemError("poll");
        // A timeout or an interrupted poll goes back to the top, where the remaining time is
        // worked out again.
        if (ready <= 0) continue;
        char c = 0;
        // Reads a byte at a time to stop exactly at the newline.
        const ssize_t n = read(pipe.get(), &c, 1);
        if (n < 0 && errno == EINTR) continue;
        // Zero means end of file: no process holds the write end any more.
        if (n <= 0) throw std::runtime_error("Xvfb exited before reporting a display");
        if (c == '\n') return number;
        number.push_back(c);
    }
}

// The whole text must parse as an unsigned number: "99" passes, while "", "-1" and "9x" do not.
bool isDisplayNumber(std::string_view text) {
    unsigned int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// Millimetres at 96 dpi; RandR wants a physical size with every monitor.
std::string geometry(const Monitor& m) {
    // An inch is 25.4 mm, so a pixel is 254/960 mm. Multiplying first keeps the precision, and the
    // division rounds down: 1280 pixels give 338 and 800 give 211, so such a monitor at the origin
    // becomes "1280/338x800/211+0+0".
    const auto mm = [](int pixels) { return std::to_string(pixels * 254 / 960); };
    return std::to_string(m.width) + "/" + mm(m.width) + "x" + std::to_string(m.height) + "/" +
           mm(m.height) + "+" + std::to_string(m.x) + "+" + std::to_string(m.y);
}

}  // namespace

XvfbServer::XvfbServer(int width, int height, const std::vector<std::string>& options)
    : width_(width), height_(height) {
    int ends[2];
    // Close-on-exec keeps both ends out of other children; spawn leaves only the write end open
    // for Xvfb.
    if (pipe2(ends, O_CLOEXEC) != 0) throw systemError("pipe2");
    const UniqueFd readEnd(ends[0]);
    std::optional<UniqueFd> writeEnd(std::in_place, ends[1]);
    const UniqueFd log = makeLog("xvfb");
    const std::string size = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // Without -noreset the server would reset itself when its last client disconnects, and each
    // xrandr run is such a client, so the layout it had just set could be lost.
    std::vector<std::string> arguments{"Xvfb",     "-displayfd", std::to_string(ends[1]),
                                       "-noreset", "-nolisten",  "tcp",
                                       "-screen",  "0",          size};
    arguments.insert(arguments.end(), options.begin(), options.end());
    server_.emplace(spawn(arguments, isolatedEnvironment(), log, ends[1]));
    // This process must drop its copy of the write end, or an Xvfb that dies early would never
    // show as end of file and the wait would last until the deadline.
    writeEnd.reset();
    try {
        const std::string number = readDisplayNumber(readEnd);
        if (!isDisplayNumber(number)) throw std::runtime_error("Xvfb reported '" + number + "'");
        displayName_ = ":" + number;
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(std::string(e.what()) + "\n" + readLog(log));
    }
}

XvfbServer::~XvfbServer() = default;

// Replaces the whole layout: monitors set by the previous call go first, so their names can be
// used again. An empty list only removes them.
void XvfbServer::setMonitors(const std::vector<Monitor>& monitors) {
    for (const std::string& name : monitorNames_) xrandr({"--delmonitor", name});
    monitorNames_.clear();
    // The output can be in one monitor only; giving it to the first replaces the automatic
    // monitor RandR otherwise keeps for it, which cannot be deleted.
    const char* output = outputName;
    for (const Monitor& m : monitors) {
        // xrandr takes a leading asterisk as the mark of the primary monitor. It is not part of
        // the name, so the plain name is what gets stored for --delmonitor.
        xrandr({"--setmonitor", (m.primary ? "*" : "") + m.name, geometry(m), output});
        monitorNames_.push_back(m.name);
        output = "none";
    }
}

void XvfbServer::setOutputEnabled(bool enabled) {
    // An explicit --fb keeps xrandr from shrinking the screen, which Xvfb refuses.
    const std::string size = std::to_string(width_) + "x" + std::to_string(height_);
    if (enabled) {
        xrandr({"--output", outputName, "--auto"});
    } else {
        xrandr({"--output", outputName, "--off", "--fb", size});
    }
}

// Waits for the command to end, so successive calls take effect in order.
void XvfbServer::xrandr(const std::vector<std::string>& arguments) const {
    std::vector<std::string> command{"xrandr"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const UniqueFd log = makeLog("xrandr");
    std::vector<std::string> environment = isolatedEnvironment();
    // The inherited DISPLAY is already stripped, so this is the only entry of that name.
    environment.push_back("DISPLAY=" + displayName_);
    ChildProcess child(spawn(command, std::move(environment), log, -1));
    const int status = child.wait();
    // Death by a signal counts as failure, just like a non-zero exit code.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
    std::string line;
    for (const std::string& word : command) line += word + " ";
    throw std::runtime_error(line + "failed:\n" + readLog(log));
}

}  // namespace vornik::test
