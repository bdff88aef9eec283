/*
 * Receives the readiness message that a server sends in systemd's manner, and waits for that or
 * for the server's exit. The socket is bound on construction, so the object must exist before the
 * server starts; a message sent before waitReady is called then stays queued.
 */
#include "support/readiness_socket.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string_view>

namespace vornik::test {
namespace {

void bindTo(const UniqueFd& fd, const std::string& path) {
    if (fd.get() < 0) throw systemError("socket");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The terminating zero needs room too: Linux has 108 bytes here, so 107 characters is the
    // longest path.
    if (path.size() >= sizeof address.sun_path) {
        throw std::runtime_error("socket path too long: " + path);
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    if (bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        throw systemError("bind " + path);
    }
}

// A message holds newline-separated assignments; READY=1 may be among others.
bool saysReady(std::string_view message) {
    // In "STATUS=up\nREADY=1" the pieces start at 0 and 10, and the second matches. Whole pieces
    // are compared, so "READY=10" does not.
    for (std::size_t start = 0; start < message.size();) {
        std::size_t end = message.find('\n', start);
        if (end == std::string_view::npos) end = message.size();
        if (message.substr(start, end - start) == "READY=1") return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

ReadinessSocket::ReadinessSocket(std::string path)
    : path_(std::move(path)), socket_(socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
    bindTo(socket_, path_);
}

bool ReadinessSocket::waitReady(pid_t child, std::chrono::milliseconds limit) const {
    // The child's pidfd becomes readable when it exits, so a server that fails says so at once.
    // Through syscall(), because Debian 12's <sys/pidfd.h> lacks C linkage for C++.
    const UniqueFd exited(static_cast<int>(syscall(SYS_pidfd_open, child, 0)));
    if (exited.get() < 0) throw systemError("pidfd_open");
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // Worked out anew each round, so that interrupted polls and other messages do not extend
        // the limit.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd watched[2] = {{socket_.get(), POLLIN, 0}, {exited.get(), POLLIN, 0}};
        const int ready = poll(watched, 2, static_cast<int>(left.count()));
        if (ready < 0 && errno != EINTR) throw systemError("poll");
        if (ready <= 0) continue;
        // Looked at before the exit, so a server that reported ready and ended at once still
        // counts as ready. Each round takes one message, and the exit counts only when none is
        // waiting.
        if ((watched[0].revents & POLLIN) != 0) {
            char buffer[4096];
            const ssize_t n = recv(socket_.get(), buffer, sizeof buffer, 0);
            if (n > 0 && saysReady(std::string_view(buffer, static_cast<std::size_t>(n)))) {
                return true;
            }
            continue;
        }
        // Seeing the exit does not reap the child; its owner still has to wait for it.
        if ((watched[1].revents & POLLIN) != 0) return false;
    }
}

}  // namespace vornik::test
