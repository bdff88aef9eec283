#include "server/health.h"

#include <QByteArray>

namespace vornik::service {
namespace {

const char* linkName(RedisLink link) {
    switch (link) {
        case RedisLink::Off:
            return "off";
        case RedisLink::Up:
            return "up";
        case RedisLink::Down:
            return "down";
    }
    return "";
}

// A full instance would refuse the connection itself, before any visit could ask Redis.
const char* stateName(const Health& health) {
    if (health.full) return "full";
    if (health.redis == RedisLink::Down) return "refusing";
    return "serving";
}

}  // namespace

QHttpServerResponse healthResponse(const Health& health) {
    const bool takesVisits = !health.full && health.redis != RedisLink::Down;
    // Written out rather than through QJsonObject, which would sort "redis" first; the
    // values are fixed words that need no escaping.
    const QByteArray body = "{\"state\":\"" + QByteArray(stateName(health)) + "\",\"redis\":\"" +
                            linkName(health.redis) + "\"}";
    QHttpServerResponse response("application/json", body,
                                 takesVisits ? QHttpServerResponse::StatusCode::Ok
                                             : QHttpServerResponse::StatusCode::ServiceUnavailable);
    // Each check must see the state of its moment, never a cached one.
    response.setHeader("Cache-Control", "no-store");
    response.setHeader("X-Content-Type-Options", "nosniff");
    return response;
}

void addHealthRoute(QHttpServer& http, std::function<Health()> current) {
    http.route("/health", QHttpServerRequest::Method::Get,
               [current = std::move(current)] { return healthResponse(current()); });
}

}  // namespace vornik::service
