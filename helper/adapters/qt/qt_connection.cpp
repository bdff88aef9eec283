#include "adapters/qt/qt_connection.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <utility>

#include <QAbstractSocket>
#include <QByteArray>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QWebSocket>
#include <QWebSocketProtocol>

namespace vornik {

namespace {

// QWebSocketProtocol::CloseCode has no fixed underlying type, so it can only hold values below
// 1024; anything else goes out as a normal closure.
QWebSocketProtocol::CloseCode closeCodeFor(int code) {
    if (code < 0 || code > 1023) return QWebSocketProtocol::CloseCodeNormal;
    return static_cast<QWebSocketProtocol::CloseCode>(code);
}

class QtConnection final : public Connection {
  public:
    QtConnection(const std::string& url, std::size_t maxMessageSize) {
        const auto limit = static_cast<quint64>(maxMessageSize);
        socket_.setMaxAllowedIncomingMessageSize(limit);
        // Refuses an oversized frame from its header rather than after reading it in.
        socket_.setMaxAllowedIncomingFrameSize(std::min(limit, QWebSocket::maxIncomingFrameSize()));

        QObject::connect(&socket_, &QWebSocket::connected, &context_, [this] {
            sendWithoutDelay();
            flushUnsent();
        });
        QObject::connect(&socket_, &QWebSocket::textMessageReceived, &context_,
                         [this](const QString& text) {
                             arrived({Answer::Kind::Text, text.toStdString()});
                         });
        QObject::connect(&socket_, &QWebSocket::binaryMessageReceived, &context_,
                         [this](const QByteArray& data) {
                             arrived({Answer::Kind::Binary, data.toStdString()});
                         });
        QObject::connect(&socket_, &QWebSocket::pong, &context_,
                         [this] { arrived({Answer::Kind::Pong, {}}); });
        // A close by either side, Qt's own 1009 for an oversized message included, comes only
        // as a disconnect; a URL that never gets as far as a socket comes only as an error. A
        // dropped TCP connection still reports close code 1000, so no code means "fine".
        QObject::connect(&socket_, &QWebSocket::disconnected, &context_, [this] { end(); });
        QObject::connect(&socket_, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error),
                         &context_, [this](QAbstractSocket::SocketError) { end(); });

        socket_.open(QUrl(QString::fromStdString(url)));
    }

    ~QtConnection() override {
        // The socket closes itself on destruction; none of that may reach this half-gone object.
        socket_.disconnect();
    }

    QtConnection(const QtConnection&) = delete;
    QtConnection& operator=(const QtConnection&) = delete;

    void send(const std::string& text) override {
        if (ended_) return;
        const QString message = QString::fromStdString(text);
        // QWebSocket drops text sent before the handshake completes.
        if (socket_.state() == QAbstractSocket::ConnectedState && unsent_.empty()) {
            socket_.sendTextMessage(message);
        } else {
            unsent_.push_back(message);
        }
    }

    void ping() override {
        if (ended_ || socket_.state() != QAbstractSocket::ConnectedState) return;
        socket_.ping();
    }

    void receive(std::function<void(Answer)> onAnswer) override {
        pending_ = std::move(onAnswer);
        scheduleDelivery();
    }

    void cancel(int closeCode) override {
        if (!ended_) {
            ended_ = true;
            unsent_.clear();
            socket_.close(closeCodeFor(closeCode), QString());
        }
        arrivedBeforeEnd_.clear();
        scheduleDelivery();
    }

  private:
    // Input and pointer reports are small frames that must not wait for the acknowledgement of
    // the one before. Qt 6.4 turns Nagle off on its client sockets itself but promises nothing;
    // QWebSocket has no socket options, the TCP or TLS socket it runs on is its child.
    void sendWithoutDelay() {
        if (auto* transport = socket_.findChild<QAbstractSocket*>()) {
            transport->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        }
    }

    void flushUnsent() {
        while (!unsent_.empty() && !ended_) {
            socket_.sendTextMessage(unsent_.front());
            unsent_.pop_front();
        }
    }

    void arrived(Answer answer) {
        if (ended_) return;
        arrivedBeforeEnd_.push_back(std::move(answer));
        scheduleDelivery();
    }

    void end() {
        if (ended_) return;
        ended_ = true;
        unsent_.clear();
        scheduleDelivery();
    }

    void scheduleDelivery() {
        if (deliveryScheduled_ || !pending_ || (arrivedBeforeEnd_.empty() && !ended_)) return;
        deliveryScheduled_ = true;
        QMetaObject::invokeMethod(
            &context_, [this] { deliver(); }, Qt::QueuedConnection);
    }

    void deliver() {
        deliveryScheduled_ = false;
        if (!pending_) return;
        Answer answer;
        if (!arrivedBeforeEnd_.empty()) {
            answer = std::move(arrivedBeforeEnd_.front());
            arrivedBeforeEnd_.pop_front();
        } else if (!ended_) {
            return;
        }
        // The callback may destroy this connection, so nothing touches it afterwards.
        std::exchange(pending_, {})(std::move(answer));
    }

    // Declared before the socket so that it outlives it: the socket's signals and the queued
    // deliveries use it as their receiver.
    QObject context_;
    QWebSocket socket_;
    std::deque<QString> unsent_;
    std::deque<Answer> arrivedBeforeEnd_;
    std::function<void(Answer)> pending_;
    bool ended_ = false;
    bool deliveryScheduled_ = false;
};

}  // namespace

std::shared_ptr<Connection> QtConnector::open(const std::string& url, std::size_t maxMessageSize) {
    return std::make_shared<QtConnection>(url, maxMessageSize);
}

}  // namespace vornik
