// The service binary under connections that try to hold it: requests that never end, heads and
// bodies too large to keep, many sockets from one address, and WebSockets that say nothing or
// too much. Every client is on loopback, most on raw sockets that do exactly as told.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>

#include "server/file_limit.h"
#include "support/service_fixture.h"
#include "support/bound_client.h"
#include "test_certificates.h"

namespace vornik::service {
namespace {

using Clock = std::chrono::steady_clock;

// One TCP connection from a chosen loopback address, its descriptor closed with it.
class RawConnection {
  public:
    RawConnection(const char* source, int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        if (fd_ < 0) return;
        sockaddr_in from{};
        from.sin_family = AF_INET;
        ::inet_pton(AF_INET, source, &from.sin_addr);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<std::uint16_t>(port));
        ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
        // The socket API takes every family of address through this one type.
        connected_ = ::bind(fd_, reinterpret_cast<const sockaddr*>(&from), sizeof from) == 0 &&
                     ::connect(fd_, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0;
    }
    ~RawConnection() {
        if (fd_ >= 0) ::close(fd_);
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return connected_; }
    int fd() const { return fd_; }

    // Sends all of `bytes`, or stops when the service stops taking them.
    bool send(const QByteArray& bytes) const {
        qsizetype sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(fd_, bytes.constData() + sent,
                                     static_cast<std::size_t>(bytes.size() - sent), MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += n;
        }
        return true;
    }

    // What the service sends until the end of `enough` in it, or until it ends the connection
    // (then all it sent, maybe nothing); nothing if neither happens within the bound.
    std::optional<QByteArray> readUntil(const QByteArray& enough, int boundMs = timeoutMs) const {
        QByteArray all;
        const auto until = Clock::now() + std::chrono::milliseconds(boundMs);
        while (Clock::now() < until) {
            pollfd watched{fd_, POLLIN, 0};
            if (::poll(&watched, 1, 100) <= 0) continue;
            char chunk[4096];
            const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n == 0 || (n < 0 && errno == ECONNRESET)) return all;
            if (n < 0) return std::nullopt;
            all.append(chunk, n);
            if (!enough.isEmpty() && all.contains(enough)) return all;
        }
        return std::nullopt;
    }
    std::optional<QByteArray> readToEnd() const { return readUntil({}); }

  private:
    int fd_;
    bool connected_ = false;
};

using Connections = std::vector<std::unique_ptr<RawConnection>>;

// How many of `connections` the service has ended by the bound, or all of them sooner.
std::size_t endedWithin(const Connections& connections, std::size_t wanted, int boundMs) {
    std::vector<bool> ended(connections.size(), false);
    std::size_t count = 0;
    const auto until = Clock::now() + std::chrono::milliseconds(boundMs);
    while (count < wanted && Clock::now() < until) {
        std::vector<pollfd> open;
        std::vector<std::size_t> which;
        for (std::size_t i = 0; i < connections.size(); ++i) {
            if (ended[i]) continue;
            open.push_back({connections[i]->fd(), POLLIN, 0});
            which.push_back(i);
        }
        if (::poll(open.data(), open.size(), 100) <= 0) continue;
        for (std::size_t k = 0; k < open.size(); ++k) {
            if (open[k].revents == 0) continue;
            char chunk[4096];
            const ssize_t n = ::recv(open[k].fd, chunk, sizeof chunk, MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN)) {
                ended[which[k]] = true;
                ++count;
            }
        }
    }
    return count;
}

// What the service answers a whole request from `source` with: its status line, then
// " and closes" when it ends the connection after it; nothing when it closes without answering.
QByteArray statusFrom(const char* source, int port, const QByteArray& request) {
    RawConnection connection(source, port);
    if (!connection.connected() || !connection.send(request)) return {};
    const std::optional<QByteArray> answer = connection.readUntil("\r\n\r\n");
    if (!answer) return "no answer";
    if (answer->isEmpty()) return {};
    const QByteArray status = answer->left(answer->indexOf("\r\n"));
    if (status.startsWith("HTTP/1.1 200")) return status;
    return connection.readToEnd() ? status + " and closes" : status;
}

const QByteArray pageRequest = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
const QByteArray partialRequest = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nAcc";

// The test's own share of open files, raised to what its hard limit allows.
bool openFilesAtLeast(rlim_t wanted) {
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0) return false;
    if (files.rlim_cur >= wanted) return true;
    if (files.rlim_max < wanted) return false;
    files.rlim_cur = std::max(wanted, files.rlim_cur);
    return ::setrlimit(RLIMIT_NOFILE, &files) == 0;
}

// A line of /proc/PID/status in kB, such as VmHWM, the highest resident set so far.
long statusKb(qint64 pid, const char* field) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(line.indexOf(':') + 1).trimmed().split(' ')[0].toLong();
    }
    return -1;
}

class FloodTest : public ::testing::Test {
  protected:
    void start(const QStringList& options, const std::function<void()>& inChild = {}) {
        service_.emplace(60, options, inChild);
        ASSERT_TRUE(service_->running());
    }
    void TearDown() override {
        if (service_) {
            EXPECT_TRUE(service_->stop());
        }
    }
    int port() const { return service_->port(); }

    std::optional<ServiceProcess> service_;
};

TEST_F(FloodTest, AnswersHeadsAndBodiesOverTheirCapsAndCloses) {
    start({"--max-header-bytes", "4096", "--max-body-bytes", "1024"});
    const QByteArray signIn =
        "POST /sign-in HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
        "application/x-www-form-urlencoded\r\nContent-Length: ";
    const struct {
        const char* name;
        QByteArray request;
        const char* status;
    } rows[] = {
        {"a page", pageRequest, "HTTP/1.1 200 OK"},
        {"a head at its cap",
         "GET / HTTP/1.1\r\nConnection: close\r\nX: " + QByteArray(4096 - 42, 'x') + "\r\n\r\n",
         "HTTP/1.1 200 OK"},
        {"a head over its cap",
         "GET / HTTP/1.1\r\nConnection: close\r\nX: " + QByteArray(4096 - 41, 'x') + "\r\n\r\n",
         "HTTP/1.1 431 Request Header Fields Too Large and closes"},
        {"a 50 MB head", "GET / HTTP/1.1\r\nX: " + QByteArray(50 << 20, 'x'),
         "HTTP/1.1 431 Request Header Fields Too Large and closes"},
        {"a body over its cap, refused on its head alone", signIn + "1025\r\n\r\n",
         "HTTP/1.1 413 Content Too Large and closes"},
        {"a chunked body", "POST /sign-in HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n",
         "HTTP/1.1 411 Length Required and closes"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(statusFrom("127.0.0.1", port(), row.request).toStdString(), row.status);
    }
}

// Twenty clients send a 50 MB head at once; the service's memory must not follow them.
TEST_F(FloodTest, KeepsItsMemoryUnderParallelHugeHeads) {
    start({});
    constexpr int clients = 20;
    const QByteArray head = "GET / HTTP/1.1\r\nX: " + QByteArray(50 << 20, 'x');
    const long before = statusKb(service_->pid(), "VmHWM");
    Connections connections;
    std::vector<qsizetype> sent(clients, 0);
    for (int i = 0; i < clients; ++i) {
        connections.push_back(std::make_unique<RawConnection>("127.0.0.1", port()));
        ASSERT_TRUE(connections.back()->connected());
    }
    // All twenty written side by side, each until it is all sent or the service refuses it.
    std::vector<bool> done(clients, false);
    int remaining = clients;
    const auto until = Clock::now() + std::chrono::seconds(60);
    while (remaining > 0 && Clock::now() < until) {
        for (int i = 0; i < clients; ++i) {
            if (done[static_cast<std::size_t>(i)]) continue;
            const auto at = static_cast<std::size_t>(i);
            const ssize_t n = ::send(
                connections[at]->fd(), head.constData() + sent[at],
                static_cast<std::size_t>(std::min<qsizetype>(head.size() - sent[at], 1 << 20)),
                MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) sent[at] += n;
            if (sent[at] == head.size() || (n < 0 && errno != EAGAIN)) {
                done[at] = true;
                --remaining;
            }
        }
    }
    ASSERT_EQ(remaining, 0);
    for (const auto& connection : connections) {
        const std::optional<QByteArray> answer = connection->readToEnd();
        ASSERT_TRUE(answer.has_value());
        EXPECT_TRUE(answer->startsWith("HTTP/1.1 431")) << answer->left(40).toStdString();
    }
    const long after = statusKb(service_->pid(), "VmHWM");
    std::printf("service peak RSS: %ld kB before, %ld kB after %d parallel 50 MB heads\n", before,
                after, clients);
    RecordProperty("peak_rss_kb_before", static_cast<int>(before));
    RecordProperty("peak_rss_kb_after", static_cast<int>(after));
#if !defined(__SANITIZE_ADDRESS__)
    // Each connection buffers at most its read-ahead, about 112 kB with the default caps.
    // AddressSanitizer keeps freed memory in quarantine, so there the peak follows all that
    // passed through rather than what was kept.
    EXPECT_LT(after - before, 32 * 1024);
#endif
}

TEST_F(FloodTest, ClosesIdleAndPartialRequestsByTheirDeadline) {
    constexpr int count = 4000;
    if (!openFilesAtLeast(count + 256)) {
        GTEST_SKIP() << "the test's hard limit of open files is below " << count + 256;
    }
    start({"--request-seconds", "1", "--connections-per-address", "5000", "--max-connections",
           "5000"});
    Connections connections;
    for (int i = 0; i < count; ++i) {
        connections.push_back(std::make_unique<RawConnection>("127.0.0.1", port()));
        ASSERT_TRUE(connections.back()->connected()) << i;
        if (i % 2 == 1) {
            ASSERT_TRUE(connections.back()->send(partialRequest));
        }
    }
    EXPECT_EQ(endedWithin(connections, count, 60000), std::size_t{count});
    connections.clear();
    EXPECT_EQ(statusFrom("127.0.0.1", port(), pageRequest), "HTTP/1.1 200 OK");
}

TEST_F(FloodTest, HoldsOneAddressToItsCapOverEveryKindOfSocket) {
    start({"--connections-per-address", "8", "--helpers-per-address", "100", "--request-seconds",
           "3600"});
    // Four requests never finished and four helpers: eight sockets of two kinds.
    Connections held;
    for (int i = 0; i < 4; ++i) {
        held.push_back(std::make_unique<RawConnection>("127.0.0.2", port()));
        ASSERT_TRUE(held.back()->connected() && held.back()->send(partialRequest));
    }
    std::vector<std::unique_ptr<BoundClient>> helpers;
    for (int i = 0; i < 4; ++i) {
        helpers.push_back(std::make_unique<BoundClient>(QHostAddress("127.0.0.2")));
        ASSERT_TRUE(helpers.back()->open(service_->ws("/ws/helper"))) << i;
    }
    EXPECT_EQ(statusFrom("127.0.0.2", port(), pageRequest), "");
    BoundClient ninthHelper{QHostAddress("127.0.0.2")};
    EXPECT_FALSE(ninthHelper.open(service_->ws("/ws/helper")));
    EXPECT_EQ(statusFrom("127.0.0.3", port(), pageRequest), "HTTP/1.1 200 OK");
    // A place given back is free again once the service has seen it go.
    held.pop_back();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return statusFrom("127.0.0.2", port(), pageRequest) == "HTTP/1.1 200 OK"; },
        timeoutMs));
}

// Connections that never begin their TLS handshake hold a place, and lose it by the deadline.
TEST_F(FloodTest, CountsAndEndsTlsHandshakesThatNeverBegin) {
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid() && makeCertificates(directory.path()));
    start({"--tls-cert", directory.filePath("server.pem"), "--tls-key",
           directory.filePath("server.key"), "--connections-per-address", "2", "--request-seconds",
           "1"});
    Connections silent;
    for (int i = 0; i < 2; ++i) {
        silent.push_back(std::make_unique<RawConnection>("127.0.0.2", port()));
        ASSERT_TRUE(silent.back()->connected());
    }
    RawConnection third("127.0.0.2", port());
    ASSERT_TRUE(third.connected());
    EXPECT_EQ(third.readToEnd(), QByteArray());
    EXPECT_EQ(endedWithin(silent, silent.size(), timeoutMs), silent.size());
}

// As a systemd service's default soft limit has it, without LimitNOFILE in its unit.
void atMost1024OpenFiles() {
    const rlimit files{1024, 1024};
    ::setrlimit(RLIMIT_NOFILE, &files);
}

TEST_F(FloodTest, ServesOtherCustomersWhileOneAddressTriesToTakeEveryFile) {
    constexpr int flood = 1100;
    if (!openFilesAtLeast(flood + 256)) {
        GTEST_SKIP() << "the test's hard limit of open files is below " << flood + 256;
    }
    // The deadline would close the held ones too, however long the flood takes to open.
    start({"--request-seconds", "3600"}, atMost1024OpenFiles);
    Connections connections;
    for (int i = 0; i < flood; ++i) {
        connections.push_back(std::make_unique<RawConnection>("127.0.0.2", port()));
        ASSERT_TRUE(connections.back()->connected()) << i;
    }
    // All but the default 64 of them are closed as they come.
    EXPECT_EQ(endedWithin(connections, flood - 64, timeoutMs), std::size_t{flood - 64});
    Client customer(service_->origin());
    ASSERT_TRUE(customer.open(service_->ws("/ws/customer")));
    EXPECT_EQ(customer.next().value(u"type"), "ice");
    EXPECT_EQ(customer.next().value(u"type"), "visit");
    EXPECT_EQ(statusFrom("127.0.0.3", port(), pageRequest), "HTTP/1.1 200 OK");
}

// A service whose connections take its last file can accept nothing more, so every later
// connection, from any address, hangs unanswered; the cap keeps it below its file limit, and
// what is over the cap is closed at once.
TEST_F(FloodTest, KeepsItsConnectionsBelowItsFileLimitAndKeepsAccepting) {
    constexpr int flood = 1100;
    constexpr int held = 1024 - filesBesideConnections;
    if (!openFilesAtLeast(flood + 256)) {
        GTEST_SKIP() << "the test's hard limit of open files is below " << flood + 256;
    }
    start({"--connections-per-address", "100000", "--request-seconds", "3600"},
          atMost1024OpenFiles);
    Connections connections;
    for (int i = 0; i < flood; ++i) {
        connections.push_back(std::make_unique<RawConnection>("127.0.0.2", port()));
        ASSERT_TRUE(connections.back()->connected()) << i;
    }
    EXPECT_EQ(endedWithin(connections, flood - held, timeoutMs), std::size_t{flood - held});
    connections.clear();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return statusFrom("127.0.0.3", port(), pageRequest) == "HTTP/1.1 200 OK"; },
        timeoutMs));
}

TEST_F(FloodTest, ClosesAHelperThatSaysNothingOrTooMuch) {
    start({"--helper-first-message-seconds", "1", "--helper-frames-per-second", "5"});
    BoundClient silent{QHostAddress("127.0.0.2")};
    ASSERT_TRUE(silent.open(service_->ws("/ws/helper")));
    EXPECT_TRUE(silent.waitClosed());

    // Ten frames are two seconds' burst at five a second; a flood of them goes over.
    BoundClient flooding{QHostAddress("127.0.0.3")};
    ASSERT_TRUE(flooding.open(service_->ws("/ws/helper")));
    for (int i = 0; i < 100; ++i)
        flooding.send({{"type", "pointer"}, {"x", 0}, {"y", 0}, {"v", 1}});
    EXPECT_TRUE(flooding.waitClosed());
}

}  // namespace
}  // namespace vornik::service
