#pragma once

#include <optional>
#include <string>
#include <vector>

#include "support/captured_output.h"
#include "support/child_process.h"
#include "support/readiness_socket.h"
#include "support/temporary_folder.h"

namespace vornik::test {

// A private redis-server for one test, on a loopback port that was free, keeping nothing on
// disk unless asked, ended with this object. stop() and start() keep the port, so that a test
// can take Redis away and bring it back where its clients look for it: empty, or with what it
// held, as a server that was only out of reach.
class RedisServer {
  public:
    // Throws std::runtime_error, carrying the server's own messages, when it does not come up.
    RedisServer();
    RedisServer(const RedisServer&) = delete;
    RedisServer& operator=(const RedisServer&) = delete;

    int port() const { return port_; }
    // "redis://127.0.0.1:PORT".
    std::string url() const;
    bool running() const { return server_.has_value(); }

    enum class Data { Lost, Kept };
    // Ends the server and waits for it. Its data goes with it, unless kept for the next start().
    void stop(Data data = Data::Lost);
    // Starts it again on the same port; throws std::runtime_error when it does not come up.
    void start();

    // What redis-cli prints for this command against the server, to look at what clients
    // stored.
    std::string command(const std::vector<std::string>& arguments) const;

  private:
    // False when the port was taken in the meantime; throws on any other failure.
    bool launch();

    TemporaryFolder folder_;
    ReadinessSocket readiness_;
    UniqueFd log_;
    int port_ = 0;
    std::optional<ChildProcess> server_;
};

}  // namespace vornik::test
