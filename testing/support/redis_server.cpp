/*
 * Runs a real redis-server as a child process of a test and talks to it through redis-cli. The
 * constructor picks a port and calls launch(), which spawns the server and waits on the readiness
 * socket; start() calls launch() again on the port already chosen. stop() and start() share the
 * folder as well, so a snapshot left there by one is loaded by the other. The server's output
 * collects in one log, from which the exceptions take their text.
 */
#include "support/redis_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>

namespace vornik::test {
namespace {

constexpr auto startupLimit = std::chrono::seconds(10);
// Another program may take the port between our probe and the server's bind.
constexpr int portAttempts = 5;

// A loopback port nothing listens on now. Redis cannot take a listening socket from its
// parent, so the port is found this way and the server's own bind may still lose it.
int unusedLoopbackPort() {
    // The address keeps port 0, which makes the kernel choose a free port at bind. The probe never
    // listens and closes on return, so that the server can bind the port after it.
    const UniqueFd probe(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (probe.get() < 0) throw systemError("socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(probe.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        throw systemError("bind");
    }
    // The bound address now holds the port that the kernel chose.
    socklen_t length = sizeof address;
    if (getsockname(probe.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw systemError("getsockname");
    }
    return ntohs(address.sin_port);
}

}  // namespace

RedisServer::RedisServer()
    : folder_("vornik-redis"),
      readiness_((folder_.path() / "ready").string()),
      log_(makeLog("redis")) {
    for (int attempt = 0; attempt < portAttempts; ++attempt) {
        // A new port for each attempt: launch() returns false only for a port that was taken, and
        // any other failure leaves the loop as its exception.
        port_ = unusedLoopbackPort();
        if (launch()) return;
    }
    throw std::runtime_error("redis-server found no free port\n" + readLog(log_));
}

std::string RedisServer::url() const {
    return "redis://127.0.0.1:" + std::to_string(port_);
}

void RedisServer::stop(Data data) {
    // SAVE answers only once dump.rdb is written, so the file is complete before the server is
    // ended. Without it nothing would be kept, since the server runs with snapshots off.
    if (data == Data::Kept && running()) command({"SAVE"});
    server_.reset();
    // Also clears a snapshot that an earlier stop() kept; a missing file is no error here.
    if (data == Data::Lost) std::filesystem::remove(folder_.path() / "dump.rdb");
}

void RedisServer::start() {
    // Does nothing while server_ is set, so a restart needs stop() first.
    if (running()) return;
    if (!launch()) throw std::runtime_error("redis-server lost its port\n" + readLog(log_));
}

bool RedisServer::launch() {
    std::vector<std::string> environment = currentEnvironment();
    environment.push_back(readiness_.environment());
    // No snapshots and no append-only file: a restarted server starts empty, as one that lost
    // its memory would, or with the one snapshot stop() kept.
    const std::vector<std::string> arguments{"redis-server",
                                             "--bind",
                                             "127.0.0.1",
                                             "--port",
                                             std::to_string(port_),
                                             "--save",
                                             "",
                                             "--appendonly",
                                             "no",
                                             "--dir",
                                             folder_.path().string(),
                                             "--daemonize",
                                             "no",
                                             "--supervised",
                                             "systemd",
                                             "--logfile",
                                             ""};
    // The log goes on growing over attempts and restarts. Only what follows this mark belongs to
    // this launch; otherwise an old "Address already in use" would be taken for a new one.
    const std::size_t logged = readLog(log_).size();
    server_.emplace(spawnChild(arguments, environment, {log_.get(), log_.get()}));
    if (readiness_.waitReady(server_->pid(), startupLimit)) return true;
    // Ended before its log is read, and running() is false again whichever way this fails.
    server_.reset();
    const std::string messages = readLog(log_).substr(logged);
    if (messages.find("Address already in use") != std::string::npos) return false;
    throw std::runtime_error("redis-server did not start\n" + messages);
}

std::string RedisServer::command(const std::vector<std::string>& arguments) const {
    std::vector<std::string> line{"redis-cli", "-h", "127.0.0.1", "-p", std::to_string(port_)};
    line.insert(line.end(), arguments.begin(), arguments.end());
    // Output and errors share one file, so the exception below carries whatever redis-cli had to
    // say.
    const UniqueFd output = makeLog("redis-cli");
    ChildProcess client(spawnChild(line, currentEnvironment(), {output.get(), output.get()}));
    const int status = client.wait();
    const std::string text = readLog(output);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("redis-cli failed: " + text);
    }
    return text;
}

}  // namespace vornik::test
