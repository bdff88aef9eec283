#pragma once

#include <chrono>
#include <string>

#include <sys/types.h>

#include "support/captured_output.h"

namespace vornik::test {

// Where a server started by a test says that it serves, as it would tell systemd: a datagram
// socket named by NOTIFY_SOCKET. Waiting for that message instead of polling its port leaves
// no window in which a test talks to a server that is still starting.
class ReadinessSocket {
  public:
    // Binds the socket at `path`; throws std::runtime_error when it cannot.
    explicit ReadinessSocket(std::string path);
    ReadinessSocket(const ReadinessSocket&) = delete;
    ReadinessSocket& operator=(const ReadinessSocket&) = delete;

    // "NOTIFY_SOCKET=…", for the child's environment.
    std::string environment() const { return "NOTIFY_SOCKET=" + path_; }
    // True once `child` sends READY=1; false when it exits first or `limit` passes.
    bool waitReady(pid_t child, std::chrono::milliseconds limit) const;

  private:
    std::string path_;
    UniqueFd socket_;
};

}  // namespace vornik::test
