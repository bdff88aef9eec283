#pragma once

#include <functional>
#include <optional>

#include <QByteArray>
#include <QString>

#include "server/redis_connection.h"

namespace vornik::service {

// The helper sockets of every instance counted per client address, in Redis, so that spreading
// helpers over the instances gains nothing against the cap. Each address has a hash,
// `vornik:helpers:<address>`, holding each instance's count under its id. A count is taken and
// checked against the cap in one script, which also drops the counts of instances whose liveness
// key has gone: an instance that dies gives its places back within its liveness expiry.
class HelperPlaces {
  public:
    // One helper's place, given back when it goes.
    class Place {
      public:
        Place(RedisConnection& redis, QByteArray key, QByteArray instance);
        ~Place();
        Place(Place&& other) noexcept;
        Place& operator=(Place&& other) noexcept;
        Place(const Place&) = delete;
        Place& operator=(const Place&) = delete;

      private:
        void giveBack();

        RedisConnection* redis_;
        QByteArray key_;
        QByteArray instance_;
    };

    HelperPlaces(RedisConnection& redis, QByteArray instance);

    // `done` hears a place when the address holds fewer than `cap` on all instances, and
    // nothing when it holds that many or Redis gave no answer.
    void take(const QString& source, int cap, std::function<void(std::optional<Place>)> done);

    static QByteArray key(const QString& source);

  private:
    RedisConnection& redis_;
    QByteArray instance_;
};

}  // namespace vornik::service
