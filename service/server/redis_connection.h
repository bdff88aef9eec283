#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include "server/redis_address.h"
#include "server/redis_reply.h"

struct redisAsyncContext;

namespace vornik::service {

// One connection to Redis, driven by the main thread's event loop through hiredis's
// asynchronous API, and kept up: when Redis cannot be reached or the link drops, it connects
// again after a pause that grows from 100 ms to 2 s, and tells `onState` each time the link
// comes up or goes down.
//
// A command's answer comes once. Nothing is answered when there is no link: a command given
// while the link is down, or pending when it drops, hears std::nullopt, always from a later
// turn of the event loop so that a caller may try again from its callback without recursing.
//
// A connection that subscribes is Redis's subscriber from then on and takes no other command;
// keep commands on a connection of their own. Its channels are subscribed again after every
// reconnect.
class RedisConnection {
  public:
    using Done = std::function<void(std::optional<RedisReply>)>;
    using Message = std::function<void(const QByteArray& payload)>;

    RedisConnection(RedisAddress address, std::function<void(bool up)> onState);
    ~RedisConnection();
    RedisConnection(const RedisConnection&) = delete;
    RedisConnection& operator=(const RedisConnection&) = delete;

    bool up() const { return up_; }
    // `arguments`: the command's name and its arguments, each sent as bytes unquoted.
    void command(const std::vector<QByteArray>& arguments, Done done = {});
    // Each message published on `channel` from now on, while the link is up.
    void subscribe(const QByteArray& channel, Message message);

  private:
    struct FreeContext {
        void operator()(redisAsyncContext* context) const;
    };

    // The library's hooks, which turn one of the notifiers on or off.
    static void watcher(void* self, std::unique_ptr<QSocketNotifier> RedisConnection::*which,
                        bool on);
    static void connected(const redisAsyncContext* context, int status);
    static void disconnected(const redisAsyncContext* context, int status);
    static void replied(redisAsyncContext* context, void* reply, void* id);
    static void published(redisAsyncContext* context, void* reply, void* unused);

    void connect();
    void attach();
    // The library frees its context after a failure; ours is forgotten without freeing it.
    void lost();
    void retryLater();
    void sendSubscribe(const QByteArray& channel);
    void failLater(Done done);

    RedisAddress address_;
    std::function<void(bool)> onState_;
    std::unique_ptr<redisAsyncContext, FreeContext> context_;
    std::unique_ptr<QSocketNotifier> readable_;
    std::unique_ptr<QSocketNotifier> writable_;
    bool up_ = false;
    // While the context is freed on purpose, its callbacks are no news to anyone.
    bool closing_ = false;
    std::uint64_t lastId_ = 0;
    std::map<std::uint64_t, Done> pending_;
    std::map<QByteArray, Message> channels_;
    QTimer retry_;
    std::chrono::milliseconds pause_;
    // Context of the answers posted for a later turn and of the notifiers' signals; declared
    // last so that it goes first.
    QObject later_;
};

}  // namespace vornik::service
