#pragma once

#include <functional>
#include <map>
#include <set>
#include <vector>

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include "server/redis_connection.h"

namespace vornik::service {

// The consoles' list of visits across instances. Each instance keeps its own visits' entries in
// the hash `vornik:visit-list` (the visit's number, holding its instance and its last change) and
// publishes each change of them on `vornik:visit-list-changes`, so that the consoles of every
// other instance follow; a console that joins is sent the entries of the other live instances.
// An instance that dies publishes no removal of its visits, so this one keeps which visits of
// each other instance its consoles were sent, to remove them itself.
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

    // The other instances whose visits the consoles here were sent and not told removed.
    std::set<QByteArray> listedInstances() const;
    // The removal of each visit of `instance` that the consoles were sent, as they are sent
    // it when a visit ends; those visits are forgotten here.
    std::vector<QJsonObject> forget(const QByteArray& instance);

  private:
    void heardOf(const QByteArray& owner, const QJsonObject& change);

    RedisConnection& commands_;
    RedisConnection& subscriber_;
    QByteArray self_;
    // Each other instance's listed visit numbers.
    std::map<QByteArray, std::set<QString>> listed_;
};

}  // namespace vornik::service
