/*
 * Keeps a child's output in an in-memory file, whose descriptor closes with its owner, and reads
 * it back whole on demand.
 */
#include "support/captured_output.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vornik::test {

UniqueFd::~UniqueFd() {
    if (fd_ >= 0) close(fd_);
}

std::runtime_error systemError(const std::string& what) {
    return std::runtime_error(what + ": " + std::strerror(errno));
}

UniqueFd makeLog(const char* name) {
    const int fd = memfd_create(name, MFD_CLOEXEC);
    if (fd < 0) throw systemError("memfd_create");
    return UniqueFd(fd);
}

std::string readLog(const UniqueFd& log) {
    std::string text;
    char buffer[4096];
    off_t offset = 0;
    for (;;) {
        // pread leaves the file offset alone, so a child writing through an inherited descriptor
        // keeps its place.
        const ssize_t n = pread(log.get(), buffer, sizeof buffer, offset);
        if (n <= 0) return text;
        text.append(buffer, static_cast<std::size_t>(n));
        offset += n;
    }
}

}  // namespace vornik::test
