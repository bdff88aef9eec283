#pragma once

#include <chrono>
#include <functional>

#include <QString>

#include <QByteArray>

#include "server/helper_places.h"
#include "server/instance_bus.h"
#include "server/redis_address.h"
#include "server/redis_connection.h"
#include "server/shared_sessions.h"
#include "server/shared_visit_list.h"
#include "server/visit_directory.h"

namespace vornik::service {

// What this instance shares with the others through one Redis, under an id made for this run
// of the instance: the directory of visit numbers, the technicians' sessions, the helper
// sockets per address, the consoles' list of visits, the instances' channels, and every wrong
// number each instance heard, which all of them count. Says in the log, once each time, when Redis
// goes away and when it is back: without it no new visit opens.
class SharedState {
  public:
    SharedState(const RedisAddress& address, std::chrono::milliseconds expiry,
                VisitDirectory::IsOpen isOpen);
    SharedState(const SharedState&) = delete;
    SharedState& operator=(const SharedState&) = delete;

    const QByteArray& instance() const { return instance_; }
    bool up() const { return redis_.up(); }
    VisitDirectory& directory() { return directory_; }
    SharedSessions& sessions() { return sessions_; }
    HelperPlaces& helperPlaces() { return helperPlaces_; }
    SharedVisitList& visitList() { return visitList_; }

    InstanceBus& bus() { return bus_; }
    // `changed` hears each time Redis goes away or comes back.
    void onChanged(std::function<void(bool up)> changed) { changed_ = std::move(changed); }

    // The other instances count a wrong number from `source`.
    void tellFailure(const QString& source);
    // `counted` hears of each wrong number that another instance heard.
    void onFailure(std::function<void(const QString& source)> counted);

  private:
    static QByteArray madeInstanceId();
    void changed(bool up);
    // The sessions are read anew once both links are up, the channels subscribed first.
    void bothUp();

    QByteArray instance_;
    QByteArray where_;
    RedisConnection redis_;
    // Redis takes no other command on a subscribed connection.
    RedisConnection subscriber_;
    VisitDirectory directory_;
    SharedSessions sessions_;
    HelperPlaces helperPlaces_;
    SharedVisitList visitList_;
    InstanceBus bus_;
    std::function<void(bool)> changed_;
};

}  // namespace vornik::service
