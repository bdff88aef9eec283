#include "adapters/x11/input_guardian.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include "core/input/guarded_input.h"
#include "adapters/x11/x11_connection.h"
#include "adapters/x11/xlib_xtest_requests.h"

namespace vornik {

namespace {

void closeQuietly(int fd) {
    if (fd >= 0) ::close(fd);
}

// The helper's signals are the helper's: the guardian outlives them until the channel closes.
void ignoreTerminalSignals() {
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) ::signal(signal, SIG_IGN);
}

}  // namespace

std::unique_ptr<InputGuardian> InputGuardian::start() {
    int ends[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return nullptr;
    const pid_t pid = ::fork();
    if (pid < 0) {
        closeQuietly(ends[0]);
        closeQuietly(ends[1]);
        return nullptr;
    }
    if (pid == 0) {
        ::close(ends[0]);
        ignoreTerminalSignals();
        ::_exit(guardHeldInput(ends[1]));
    }
    ::close(ends[1]);
    return std::make_unique<InputGuardian>(Key{}, ends[0], pid);
}

InputGuardian::~InputGuardian() {
    closeQuietly(fd_);
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
}

int guardHeldInput(int fd) {
    // Connected now, while the display can still be reached the way the helper reached it.
    const std::unique_ptr<X11Connection> connection = X11Connection::open(nullptr);
    GuardedInput held;
    std::vector<std::uint8_t> pending;
    std::uint8_t buffer[256];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        pending.insert(pending.end(), buffer, buffer + n);
        const std::size_t used = held.applyAll(pending);
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(used));
    }
    ::close(fd);
    if (!connection) return 1;
    XlibXTestRequests xtest(*connection);
    for (std::uint16_t key : held.keys) xtest.fakeKey(key, false);
    for (std::uint16_t button : held.buttons) xtest.fakeButton(button, false);
    // A lent keycode was spare, with no keysym: that is how it is given back.
    std::vector<KeycodeKeysym> given;
    for (std::uint16_t keycode : held.lentKeycodes) given.push_back({keycode, 0});
    if (!given.empty()) xtest.mapKeycodes(given);
    xtest.flush();
    return 0;
}

}  // namespace vornik
