#pragma once

#include <functional>
#include <vector>

#include <QByteArray>
#include <QJsonObject>

#include "server/redis_connection.h"

namespace vornik::service {

// The consoles' list of visits across instances. Each instance keeps its own visits' entries in
// the hash `vornik:visit-list` (the visit's number, holding its instance and its last change) and
// publishes each change of them on `vornik:visit-list-changes`, so that the consoles of every
// other instance follow; a console that joins is sent the entries of the other live instances.
class SharedVisitList {
  public:
    SharedVisitList(RedisConnection& commands, RedisConnection& subscriber, QByteArray self);
    SharedVisitList(const SharedVisitList&) = delete;
    SharedVisitList& operator=(const SharedVisitList&) = delete;

    // `change`: a visit changed or removed, as the consoles are sent it.
    void publish(const QJsonObject& change);
    // `heard` is told each change that another instance published, with that instance's id.
    void onChange(std::function<void(const QByteArray& from, const QJsonObject& change)> heard);
    // `done` hears the last change of each visit of the other live instances; nothing when
    // Redis gave no answer. Entries of instances that are gone are dropped on the way.
    void others(std::function<void(const std::vector<QJsonObject>& changes)> done);

  private:
    RedisConnection& commands_;
    RedisConnection& subscriber_;
    QByteArray self_;
};

}  // namespace vornik::service
