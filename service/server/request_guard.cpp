#include "server/request_guard.h"

#include <sys/socket.h>

namespace vornik::service {

namespace {

// What a request may still buffer: its head and body at their caps, and room for the start of
// the next one. The socket reads no more than this ahead, so that a flood costs no memory
// beyond it.
qint64 readAhead(const ConnectionLimits& limits) {
    return limits.headBytes + limits.bodyBytes + 64 * 1024;
}

}  // namespace

RequestGuard::RequestGuard(QTcpSocket& socket, ConnectionPlace place,
                           const ConnectionLimits& limits, DeadlineQueue& deadlines)
    : socket_(socket),
      place_(std::move(place)),
      scanner_(RequestCaps{limits.headBytes, limits.bodyBytes}),
      deadlines_(deadlines),
      limit_(limits.request) {
    socket_.setReadBufferSize(readAhead(limits));
    reading_ = QObject::connect(&socket_, &QTcpSocket::readyRead, this, [this] { read(); });
    restartDeadline();
}

void RequestGuard::read() {
    if (refused_) {
        discard();
        return;
    }
    switch (scanner_.read(socket_.peek(socket_.bytesAvailable()))) {
        case RequestScan::Waiting:
            return;
        case RequestScan::Completed:
            restartDeadline();
            return;
        case RequestScan::Upgraded:
            // A WebSocket from here on, with limits of its own; its frames are no requests.
            deadline_.cancel();
            QObject::disconnect(reading_);
            socket_.setReadBufferSize(0);
            return;
        case RequestScan::HeadTooLarge:
            return refuse("431 Request Header Fields Too Large");
        case RequestScan::BodyTooLarge:
            return refuse("413 Content Too Large");
        case RequestScan::LengthRequired:
            return refuse("411 Length Required");
    }
}

void RequestGuard::refuse(QByteArrayView statusLine) {
    refused_ = true;
    discard();
    socket_.write("HTTP/1.1 " + statusLine.toByteArray() +
                  "\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
    socket_.flush();
    // The peer reads the answer and then the end of the connection; the deadline closes it
    // if it keeps sending.
    if (socket_.bytesToWrite() == 0) {
        endWriting();
    } else {
        QObject::connect(&socket_, &QTcpSocket::bytesWritten, this, [this] {
            if (socket_.bytesToWrite() == 0) endWriting();
        });
    }
    restartDeadline();
}

void RequestGuard::restartDeadline() {
    deadline_ = deadlines_.schedule(limit_, [this] { expired(); });
}

void RequestGuard::discard() {
    // Read and dropped until the peer closes or the deadline, so that the answer reaches it:
    // closing with its bytes unread would reset the connection under the answer. Dropped
    // before the HTTP server's turn at each chunk, so that it parses none of them; and its
    // transaction, which would keep every byte read, is ended, so that memory stays bounded.
    if (socket_.isTransactionStarted()) socket_.commitTransaction();
    socket_.skip(socket_.bytesAvailable());
}

void RequestGuard::endWriting() {
    ::shutdown(static_cast<int>(socket_.socketDescriptor()), SHUT_WR);
}

void RequestGuard::expired() {
    socket_.abort();
    // A socket that never became a WebSocket has no other owner that would always delete it;
    // QHttpServer's own deleteLater on the abort is harmless beside this one.
    socket_.deleteLater();
}

}  // namespace vornik::service
