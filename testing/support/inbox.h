#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QTest>

namespace vornik::service {

constexpr int timeoutMs = 10000;

inline QString text(const QJsonObject& message) {
    return QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
}

// Every message a peer of the service got, taken in order.
class Inbox {
  public:
    // The first message after those taken that `wanted` accepts; empty when none comes.
    QJsonObject next(const std::function<bool(const QJsonObject&)>& wanted) {
        std::size_t found = 0;
        const bool arrived = QTest::qWaitFor(
            [&] {
                for (std::size_t i = cursor_; i < received_.size(); ++i) {
                    if (wanted(received_[i])) {
                        found = i;
                        return true;
                    }
                }
                return false;
            },
            timeoutMs);
        if (!arrived) return {};
        cursor_ = found + 1;
        return received_[found];
    }
    QJsonObject next(const QString& type) {
        return next([&](const QJsonObject& m) { return m.value(u"type").toString() == type; });
    }
    // The very next message, whatever it is.
    QJsonObject next() {
        return next([](const QJsonObject&) { return true; });
    }
    bool waitClosed() {
        return QTest::qWaitFor([this] { return closed_; }, timeoutMs);
    }
    bool closed() const { return closed_; }
    std::size_t unread() const { return received_.size() - cursor_; }

    // Called with each message as it arrives, for callers that do not wait.
    std::function<void(const QJsonObject&)> onMessage;

  protected:
    void arrived(const QString& frame) {
        received_.push_back(QJsonDocument::fromJson(frame.toUtf8()).object());
        if (onMessage) onMessage(received_.back());
    }
    void ended() { closed_ = true; }

  private:
    std::vector<QJsonObject> received_;
    std::size_t cursor_ = 0;
    bool closed_ = false;
};

}  // namespace vornik::service
