#pragma once

#include <functional>
#include <set>

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QTimer>

#include "server/redis_connection.h"

namespace vornik::service {

// The instances' own channels on Redis. Each instance subscribes to `vornik:instance:<id>`,
// and another sends it what it must hear as one JSON envelope there: one channel per instance
// keeps the subscriptions as few as the instances. Most of what a peer sends then takes a hop
// through the visit's owner; control's input does not, since the owner lets the console's
// instance publish it straight to the helper's (service_shortcut.cpp), one PUBLISH a frame.
// Envelopes from one instance to another arrive in the order sent, which that relies on. An
// instance shows that it lives by refreshing `vornik:alive:<id>` every second with a 3 s
// expiry. Every second the instances that `related` names are looked up, and one whose
// key is gone, or whose channel nobody heard an envelope on, is reported to `gone` once.
class InstanceBus {
  public:
    using Related = std::function<std::set<QByteArray>()>;

    InstanceBus(RedisConnection& commands, RedisConnection& subscriber, QByteArray self);
    InstanceBus(const InstanceBus&) = delete;
    InstanceBus& operator=(const InstanceBus&) = delete;

    void onEnvelope(std::function<void(const QJsonObject& envelope)> heard);
    // `related`: the instances whose end this one must hear of, as they are when asked.
    void onGone(Related related, std::function<void(const QByteArray& instance)> gone);
    // The envelope carries this instance's id as `from`.
    void send(const QByteArray& instance, QJsonObject envelope);

    // Shows this instance alive at once, so that no other takes it for gone before its first
    // beat; for each time the link to Redis comes up.
    void linkUp() { beat(); }

    static QByteArray channel(const QByteArray& instance);
    static QByteArray aliveKey(const QByteArray& instance);

  private:
    void beat();
    void reportGone(const QByteArray& instance);

    RedisConnection& commands_;
    RedisConnection& subscriber_;
    QByteArray self_;
    Related related_;
    std::function<void(const QByteArray&)> gone_;
    // Reported once, though its last envelopes may still meet an empty channel.
    std::set<QByteArray> reported_;
    QTimer beat_;
    // Context of the timer's signal; declared last so that it goes first.
    QObject context_;
};

}  // namespace vornik::service
