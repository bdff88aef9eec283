/*
 * Reads TCP_NODELAY from a socket inside another process. It opens a pidfd for the owner, walks
 * the descriptors listed under /proc, copies each into this process and asks the copy for its
 * peer's port. The first one that matches gives the answer, and every copy closes at the end of
 * its turn.
 */
#include "support/socket_options.h"

#include <charconv>
#include <filesystem>
#include <string>
#include <system_error>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "support/captured_output.h"

namespace vornik::test {

namespace {

// Called directly: Debian 12's C++ declarations of the glibc wrappers lack C linkage.
int openProcess(pid_t pid) {
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}
int copyDescriptor(int process, int target) {
    return static_cast<int>(::syscall(SYS_pidfd_getfd, process, target, 0));
}

std::optional<std::uint16_t> peerPortOf(int fd) {
    sockaddr_storage peer{};
    socklen_t size = sizeof peer;
    // Fails for files, pipes and sockets without a peer, which are thereby passed over.
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0) return std::nullopt;
    if (peer.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in&>(peer).sin_port);
    if (peer.ss_family == AF_INET6) {
        return ntohs(reinterpret_cast<const sockaddr_in6&>(peer).sin6_port);
    }
    return std::nullopt;
}

}  // namespace

std::optional<bool> noDelayTowards(pid_t owner, std::uint16_t peerPort) {
    // A copy of each descriptor of the owner refers to the same socket and so to its options.
    const UniqueFd process(openProcess(owner));
    // A pidfd that cannot be had is an error, not the answer that no such socket exists.
    if (process.get() < 0) throw systemError("pidfd_open");
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator("/proc/" + std::to_string(owner) + "/fd", error)) {
        const std::string name = entry.path().filename().string();
        int target = -1;
        if (std::from_chars(name.data(), name.data() + name.size(), target).ec != std::errc()) {
            continue;
        }
        const UniqueFd copy(copyDescriptor(process.get(), target));
        // The owner may have closed the descriptor since it was listed, so a failed copy is
        // skipped. An empty peer port compares unequal to every number.
        if (copy.get() < 0 || peerPortOf(copy.get()) != peerPort) continue;
        int on = 0;
        socklen_t size = sizeof on;
        if (::getsockopt(copy.get(), IPPROTO_TCP, TCP_NODELAY, &on, &size) != 0) {
            throw systemError("getsockopt(TCP_NODELAY)");
        }
        return on != 0;
    }
    return std::nullopt;
}

}  // namespace vornik::test
