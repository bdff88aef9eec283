#pragma once

#include <QObject>
#include <QTcpSocket>
#include "rules/request_scanner.h"
#include "server/connection_gate.h"
#include "server/deadline_queue.h"

namespace vornik::service {

// Lives as a child of one accepted socket: answers a request over a cap with its status and
// closes, cuts a connection whose request is not whole by the deadline, and gives the
// connection's place back when the socket goes.
class RequestGuard final : public QObject {
  public:
    RequestGuard(QTcpSocket& socket, ConnectionPlace place, const ConnectionLimits& limits,
                 DeadlineQueue& deadlines);

  private:
    void read();
    void refuse(QByteArrayView statusLine);
    void discard();
    void endWriting();
    void restartDeadline();
    void expired();

    QTcpSocket& socket_;
    ConnectionPlace place_;
    RequestScanner scanner_;
    DeadlineQueue& deadlines_;
    std::chrono::seconds limit_;
    Deadline deadline_;
    QMetaObject::Connection reading_;
    bool refused_ = false;
};

}  // namespace vornik::service
