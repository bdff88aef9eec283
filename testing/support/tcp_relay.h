#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace vornik::test {

// A TCP relay on loopback between a client and a server, on a port the system picks, that a
// test can impair as a real network is: silent (nothing forwarded either way, nothing closed,
// as a sleeping laptop or a NAT that forgot the connection) or slow (a latency each way and a
// rate limit per direction). Runs on the calling thread's event loop.
class TcpRelay {
  public:
    explicit TcpRelay(quint16 targetPort);
    ~TcpRelay();
    TcpRelay(const TcpRelay&) = delete;
    TcpRelay& operator=(const TcpRelay&) = delete;

    bool listen();
    quint16 port() const { return server_.serverPort(); }

    // From now on every byte is swallowed, in both directions, and no connection closes.
    void goSilent() { silent_ = true; }
    // From now on each byte waits `latencyMs` and each direction carries at most
    // `bytesPerSecond`.
    void slowDown(int latencyMs, int bytesPerSecond);
    // Closes every connection and refuses new ones, as a network that went down; mend() takes
    // connections again on the same port.
    void cut();
    bool mend();

    std::size_t connections() const { return links_.size(); }
    // The longest a byte waited in the relay, delay and queue included.
    std::int64_t longestWaitMs() const { return longestWaitMs_; }

  private:
    struct Chunk {
        std::int64_t dueMs;
        QByteArray bytes;
    };
    struct Direction {
        QTcpSocket* from;
        QTcpSocket* to;
        std::deque<Chunk> queue;
        double budget = 0;  // bytes that may go now under the rate limit
    };
    struct Link {
        std::unique_ptr<QTcpSocket> down;
        std::unique_ptr<QTcpSocket> up;
        Direction toServer;
        Direction toClient;
    };

    void accept();
    void read(Direction& direction);
    void pump();
    void pump(Direction& direction, double elapsedSeconds);

    quint16 targetPort_;
    quint16 port_ = 0;
    QTcpServer server_;
    QTimer pump_;
    QElapsedTimer clock_;
    std::int64_t lastPumpMs_ = 0;
    std::vector<std::unique_ptr<Link>> links_;
    bool silent_ = false;
    int latencyMs_ = 0;
    int bytesPerSecond_ = 0;  // 0: no limit
    std::int64_t longestWaitMs_ = 0;
    // Signal context of the sockets; declared last so that it goes first.
    QObject context_;
};

}  // namespace vornik::test
