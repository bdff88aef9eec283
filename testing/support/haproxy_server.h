#pragma once

#include <optional>
#include <string>
#include <vector>

#include "support/captured_output.h"
#include "support/child_process.h"
#include "support/readiness_socket.h"
#include "support/temporary_folder.h"

namespace vornik::test {

// The packaged example configuration made fit for a test: its listening address becomes the
// inherited socket `fd@N`, its servers the given loopback ports with the example's first
// server's options, named instance1, instance2, … in that order; and the global settings that
// need root or a system log (chroot, user, group, daemon, log, stats, pidfile) give way to an
// admin socket at `statsSocket`.
std::string haproxyTestConfiguration(const std::string& example, int listeningFd,
                                     const std::vector<int>& backendPorts,
                                     const std::string& statsSocket);

// A private haproxy for one test, in front of service instances on these loopback ports, with
// the packaged example's configuration made as above; it listens on a loopback port the system
// chose. Ended with this object. Throws std::runtime_error, carrying haproxy's messages, when it
// does not start.
class HaproxyServer {
  public:
    HaproxyServer(const std::string& examplePath, const std::vector<int>& backendPorts);
    HaproxyServer(const HaproxyServer&) = delete;
    HaproxyServer& operator=(const HaproxyServer&) = delete;

    int port() const { return port_; }
    // "instance1" for the first port given, and so on.
    static std::string serverName(std::size_t index);
    // A column of haproxy's statistics for this server, such as "status" ("UP", "DOWN",
    // "UP 1/2", …) or "check_status" ("L7OK" once a check passed, "L4CON" when refused);
    // empty for a server or column it does not know.
    std::string serverStat(const std::string& name, const std::string& column) const;
    // What haproxy wrote so far.
    std::string log() const { return readLog(log_); }

  private:
    TemporaryFolder folder_;
    ReadinessSocket readiness_;
    UniqueFd log_;
    UniqueFd listening_;
    int port_ = 0;
    std::optional<ChildProcess> server_;
};

}  // namespace vornik::test
