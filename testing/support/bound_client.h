#pragma once

#include <functional>

#include <QByteArray>
#include <QHostAddress>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QUrl>

#include "support/inbox.h"

namespace vornik::service {

// A helper's WebSocket from a chosen source address: QWebSocket cannot bind its socket, so this
// one speaks the few parts of the protocol a helper needs itself (the upgrade, masked text
// frames out, text and close frames in).
class BoundClient : public Inbox {
  public:
    // `headers`: further lines of the upgrade request, each ending in "\r\n".
    explicit BoundClient(const QHostAddress& source, QByteArray headers = {})
        : headers_(std::move(headers)) {
        socket_.bind(source, 0);
        QObject::connect(&socket_, &QTcpSocket::readyRead, [this] { read(); });
        QObject::connect(&socket_, &QTcpSocket::disconnected, [this] { ended(); });
        QObject::connect(&socket_, &QTcpSocket::errorOccurred,
                         [this](QAbstractSocket::SocketError) { ended(); });
    }
    BoundClient(const BoundClient&) = delete;
    BoundClient& operator=(const BoundClient&) = delete;

    // Whether the service took the upgrade.
    bool open(const QUrl& url) {
        start(url);
        return waitOpen();
    }
    // Asks for the upgrade without waiting for it, so that many can be opened at once.
    void start(const QUrl& url) {
        request_ = "GET " + url.path().toLatin1() +
                   " HTTP/1.1\r\nHost: " + url.authority().toLatin1() +
                   "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                   "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                   "Sec-WebSocket-Version: 13\r\n" +
                   headers_ + "\r\n";
        QObject::connect(&socket_, &QTcpSocket::connected, [this] { socket_.write(request_); });
        socket_.connectToHost(QHostAddress(url.host()), static_cast<quint16>(url.port()));
    }
    bool waitOpen() {
        return QTest::qWaitFor([this] { return upgraded_ || closed(); }, timeoutMs) && upgraded_;
    }

    QHostAddress localAddress() const { return socket_.localAddress(); }
    // Called once the upgrade is taken, for callers that do not wait.
    std::function<void()> onOpen;

    void send(const QJsonObject& message) {
        const QByteArray payload = text(message).toUtf8();
        QByteArray frame;
        frame.append(char(0x81));
        if (payload.size() < 126) {
            frame.append(char(0x80 | payload.size()));
        } else {
            frame.append(char(0x80 | 126));
            frame.append(char((payload.size() >> 8) & 0xff));
            frame.append(char(payload.size() & 0xff));
        }
        const quint32 mask = QRandomGenerator::global()->generate();
        const char key[4] = {char(mask >> 24), char(mask >> 16), char(mask >> 8), char(mask)};
        frame.append(key, 4);
        for (qsizetype i = 0; i < payload.size(); ++i) frame.append(char(payload[i] ^ key[i % 4]));
        socket_.write(frame);
    }

  private:
    void read() {
        buffer_.append(socket_.readAll());
        if (!upgraded_) {
            const qsizetype end = buffer_.indexOf("\r\n\r\n");
            if (end < 0) return;
            upgraded_ = buffer_.startsWith("HTTP/1.1 101");
            buffer_.remove(0, end + 4);
            if (!upgraded_) socket_.abort();
            if (upgraded_ && onOpen) onOpen();
        }
        // Server frames come unmasked, and the service's are far below 64 KiB.
        while (buffer_.size() >= 2) {
            const int opcode = buffer_[0] & 0x0f;
            qsizetype length = buffer_[1] & 0x7f;
            qsizetype header = 2;
            if (length == 126) {
                if (buffer_.size() < 4) return;
                length = (static_cast<quint8>(buffer_[2]) << 8) | static_cast<quint8>(buffer_[3]);
                header = 4;
            }
            if (buffer_.size() < header + length) return;
            const QByteArray payload = buffer_.mid(header, length);
            buffer_.remove(0, header + length);
            if (opcode == 0x1) arrived(QString::fromUtf8(payload));
            if (opcode == 0x8) socket_.disconnectFromHost();
        }
    }

    QByteArray headers_;
    QByteArray request_;
    QByteArray buffer_;
    bool upgraded_ = false;
    // Last, so that it goes first and its last signals still find the members above.
    QTcpSocket socket_;
};

}  // namespace vornik::service
