#pragma once

#include <functional>
#include <map>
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
//
// A live instance's count is its own to keep right. A place given back while the link is down,
// or a take whose answer the link lost, leaves Redis counting what the instance no longer
// holds; so each time the link comes back the instance states again the count it holds at every
// address where Redis may be wrong.
class HelperPlaces {
  public:
    // One helper's place, given back when it goes. Must not outlive its HelperPlaces.
    class Place {
      public:
        Place(HelperPlaces& places, QByteArray key);
        ~Place();
        Place(Place&& other) noexcept;
        Place& operator=(Place&& other) noexcept;
        Place(const Place&) = delete;
        Place& operator=(const Place&) = delete;

      private:
        void giveBack();

        HelperPlaces* places_;
        QByteArray key_;
    };

    HelperPlaces(RedisConnection& redis, QByteArray instance);
    HelperPlaces(const HelperPlaces&) = delete;
    HelperPlaces& operator=(const HelperPlaces&) = delete;

    // `done` hears a place when the address holds fewer than `cap` on all instances, and
    // nothing when it holds that many or Redis gave no answer.
    void take(const QString& source, int cap, std::function<void(std::optional<Place>)> done);

    // The link to Redis is up again: sets this instance's count at each address it knows of
    // to the places it holds there, removing it where it holds none.
    void linkUp();

    static QByteArray key(const QString& source);

  private:
    void giveBack(const QByteArray& key);
    // An answer about `key` came, or the link lost it.
    void settled(const QByteArray& key, bool answered);

    RedisConnection& redis_;
    QByteArray instance_;
    // The places held at each address. An address whose count went to zero stays until Redis
    // has answered for it, since Redis may still count a place there.
    std::map<QByteArray, int> held_;
};

}  // namespace vornik::service
