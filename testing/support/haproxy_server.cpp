/*
 * Runs a real haproxy for a test from an example configuration. The constructor rewrites that
 * configuration for an inherited listening socket and the given backend ports, starts haproxy and
 * returns once it has reported itself ready. After that serverStat asks it for statistics over the
 * admin socket, with a new connection for each call. The configuration, the readiness socket and
 * the admin socket all lie in the object's own temporary folder.
 */
#include "support/haproxy_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace vornik::test {
namespace {

constexpr auto startupLimit = std::chrono::seconds(10);
constexpr std::array<std::string_view, 7> rootOnlyGlobals{"chroot", "user",  "group",  "daemon",
                                                          "log",    "stats", "pidfile"};

std::string firstWord(const std::string& line) {
    std::istringstream words(line);
    std::string word;
    words >> word;
    return word;
}

// What follows "server NAME ADDRESS", with a cookie value of `name` where it names one: each
// server needs a value of its own.
std::string serverOptions(const std::string& line, const std::string& name) {
    std::istringstream words(line);
    std::string word;
    words >> word >> word >> word;
    std::string options;
    while (words >> word) {
        options += ' ' + word;
        if (word == "cookie" && words >> word) options += ' ' + name;
    }
    return options;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + path);
}

// A listening loopback socket on a port the system picks, for haproxy to inherit: nothing can
// take the port between choosing it and haproxy's start.
int listenOnLoopback(const UniqueFd& socketFd) {
    if (socketFd.get() < 0) throw systemError("socket");
    // The port stays zero, which lets bind pick a free one; getsockname below reads back which it
    // was.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(socketFd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(socketFd.get(), SOMAXCONN) != 0) {
        throw systemError("listen");
    }
    socklen_t length = sizeof address;
    if (getsockname(socketFd.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw systemError("getsockname");
    }
    return ntohs(address.sin_port);
}

std::string ask(const std::string& socketPath, const std::string& request) {
    const UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fd.get() < 0) throw systemError("socket");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    if (connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        throw systemError("connect " + socketPath);
    }
    if (write(fd.get(), request.data(), request.size()) != static_cast<ssize_t>(request.size())) {
        throw systemError("write");
    }
    std::string answer;
    char buffer[4096];
    ssize_t n = 0;
    // The answer has no length of its own: it ends when haproxy closes the connection.
    while ((n = read(fd.get(), buffer, sizeof buffer)) > 0) {
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    return answer;
}

std::string statsSocketPath(const TemporaryFolder& folder) {
    return (folder.path() / "admin.sock").string();
}

}  // namespace

// Rewrites the example line by line. A line that starts in the first column opens a section, and
// indented lines are kept, dropped or replaced by their first word; whatever no rule names is
// copied as it stands.
std::string haproxyTestConfiguration(const std::string& example, int listeningFd,
                                     const std::vector<int>& backendPorts,
                                     const std::string& statsSocket) {
    std::istringstream lines(example);
    std::ostringstream made;
    std::string section;
    bool bound = false;
    bool served = false;
    for (std::string line; std::getline(lines, line);) {
        const std::string word = firstWord(line);
        // Blank lines, comments and indented lines leave the current section as it is.
        const bool sectionStart =
            !line.empty() && line.front() != ' ' && line.front() != '\t' && line.front() != '#';
        if (sectionStart) {
            section = word;
            made << line << '\n';
            // Written straight after the section's own line. The example's "stats" lines in this
            // section are dropped below, so this is the only admin socket there.
            if (section == "global") made << "    stats socket " << statsSocket << " level admin\n";
            continue;
        }
        if (section == "global") {
            bool dropped = false;
            for (std::string_view rootOnly : rootOnlyGlobals) dropped = dropped || word == rootOnly;
            if (dropped) continue;
        }
        if (word == "bind") {
            // The first bind of the whole file becomes the inherited socket and later ones vanish,
            // since `bound` is not reset when a new section starts.
            if (!bound) made << "    bind fd@" << listeningFd << '\n';
            bound = true;
            continue;
        }
        if (word == "server") {
            // The first server line of the file stands for all backends: ports 7001 and 7002 turn
            // it into instance1 and instance2, both with its options. Later server lines are
            // dropped, in other sections too, and without ports none is left.
            if (!served) {
                for (std::size_t i = 0; i < backendPorts.size(); ++i) {
                    const std::string name = HaproxyServer::serverName(i);
                    made << "    server " << name << " 127.0.0.1:" << backendPorts[i]
                         << serverOptions(line, name) << '\n';
                }
            }
            served = true;
            continue;
        }
        made << line << '\n';
    }
    return made.str();
}

// The order of the members matters. The folder comes first because the readiness socket is made in
// it, and the listening socket comes before the port read from it. The server comes last, so it is
// destroyed first and haproxy has ended before its folder, log and sockets go.
HaproxyServer::HaproxyServer(const std::string& examplePath, const std::vector<int>& backendPorts)
    : folder_("vornik-haproxy"),
      readiness_((folder_.path() / "ready").string()),
      log_(makeLog("haproxy")),
      listening_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)),
      port_(listenOnLoopback(listening_)) {
    const std::string configuration = (folder_.path() / "haproxy.cfg").string();
    writeFile(configuration, haproxyTestConfiguration(readFile(examplePath), listening_.get(),
                                                      backendPorts, statsSocketPath(folder_)));
    std::vector<std::string> environment = currentEnvironment();
    environment.push_back(readiness_.environment());
    // -Ws: the master process that tells systemd, with workers that inherit the socket.
    server_.emplace(spawnChild({findProgram("haproxy"), "-Ws", "-f", configuration}, environment,
                               {log_.get(), log_.get(), listening_.get()}));
    if (!readiness_.waitReady(server_->pid(), startupLimit)) {
        // Stops and reaps haproxy before the log is read, so that the exception also carries what
        // it wrote while ending.
        server_.reset();
        throw std::runtime_error("haproxy did not start\n" + readLog(log_));
    }
}

std::string HaproxyServer::serverName(std::size_t index) {
    return "instance" + std::to_string(index + 1);
}

std::string HaproxyServer::serverStat(const std::string& name, const std::string& column) const {
    // "show stat" is CSV whose first row, behind "# ", names the columns; the second column
    // names the server.
    std::istringstream rows(ask(statsSocketPath(folder_), "show stat\n"));
    const auto fields = [](const std::string& row) {
        std::vector<std::string> values;
        std::istringstream in(row);
        for (std::string value; std::getline(in, value, ',');) values.push_back(value);
        return values;
    };
    std::string header;
    std::getline(rows, header);
    if (header.starts_with("# ")) header.erase(0, 2);
    const std::vector<std::string> columns = fields(header);
    // An unknown column leaves this at columns.size(). A row with no more fields than the header
    // then fails the size check below, and the result is empty.
    std::size_t wanted = 0;
    while (wanted < columns.size() && columns[wanted] != column) ++wanted;
    for (std::string row; std::getline(rows, row);) {
        const std::vector<std::string> values = fields(row);
        if (values.size() > wanted && values.size() > 1 && values[1] == name) return values[wanted];
    }
    return {};
}

}  // namespace vornik::test
