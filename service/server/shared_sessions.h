#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include <QByteArray>
#include <QObject>
#include <QString>

#include "server/redis_connection.h"

namespace vornik::service {

// The technicians' sign-in sessions of every instance, in Redis, so that a console signed in at
// one instance may open its socket at another. A session is kept under
// `vornik:session:<key>`, where the key is a hash of its secret: whoever reads Redis learns no
// cookie. It holds the account's login and display name and expires with the session. A
// session ended at one instance is deleted and its key published on `vornik:sessions-ended`,
// so that the instances that took it up end it too.
class SharedSessions {
  public:
    struct Stored {
        QString login;
        QString name;
        std::chrono::milliseconds left{0};
    };
    // `found` is the stored session, empty when Redis has none under the key.
    using Found = std::function<void(std::optional<Stored> found)>;

    SharedSessions(RedisConnection& commands, RedisConnection& subscriber);
    SharedSessions(const SharedSessions&) = delete;
    SharedSessions& operator=(const SharedSessions&) = delete;

    void store(const QByteArray& key, const Stored& session);
    // `noAnswer` hears instead of `found` when Redis gave no answer, so that whoever waits
    // refuses.
    void lookUp(const QByteArray& key, Found found, std::function<void()> noAnswer);
    void remove(const QByteArray& key);
    // `ended` hears the key of each session that an instance ended.
    void onEnded(std::function<void(const QByteArray& key)> ended);

    static QByteArray redisKey(const QByteArray& key);

  private:
    RedisConnection& commands_;
    RedisConnection& subscriber_;
};

}  // namespace vornik::service
