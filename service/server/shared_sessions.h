#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>

#include <QByteArray>
#include <QObject>
#include <QString>

#include "server/redis_connection.h"
#include "server/session_mirror.h"

namespace vornik::service {

// The technicians' sign-in sessions of every instance, in Redis, so that a console signed in at
// one instance may open its socket at another. A session is kept under
// `vornik:session:<key>`, where the key is a hash of its secret: whoever reads Redis learns no
// cookie. It holds the account's login and display name and expires with the session. A
// session stored is published on `vornik:sessions-made`; one ended at one instance is deleted
// and its key published on `vornik:sessions-ended`, so that the instances that took it up end
// it too. An end that finds no link is sent again once the link is back.
//
// Each instance mirrors the sessions from those publications and reads them all with SCAN
// each time both its links are up, after its channels were subscribed: a session stored while
// the reading runs is heard by its publication, one ended meanwhile is not taken up, and one
// the reading does not find has ended, though its end may have been published while this
// instance could not hear it.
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
    void onEnded(std::function<void(const QByteArray& key)> ended) { ended_ = std::move(ended); }
    // `read` hears each time the mirror was read anew whole, when it may have missed ends.
    void onRead(std::function<void()> read) { read_ = std::move(read); }

    // For each time both links are up: sends again the ends that found no link, then reads
    // every session anew.
    void linkUp();
    // Every instance's sessions as Redis last told this one; the pages go by it, which cannot
    // wait for an answer.
    const SessionMirror& mirror() const { return mirror_; }

    static QByteArray redisKey(const QByteArray& key);

  private:
    void sendRemoval(const QByteArray& key);
    void readFrom(const QByteArray& cursor, std::uint64_t reading);
    // One step's sessions, then the next step or the reading's end.
    void readStep(const RedisReply& step, std::uint64_t reading);
    void heardMade(const QByteArray& payload);

    RedisConnection& commands_;
    RedisConnection& subscriber_;
    SessionMirror mirror_;
    std::function<void(const QByteArray&)> ended_;
    std::function<void()> read_;
    // Ended here while Redis could not be told.
    std::set<QByteArray> unsent_;
    // A reading that a newer one overtook stops.
    std::uint64_t reading_ = 0;
};

}  // namespace vornik::service
