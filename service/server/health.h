#pragma once

#include <functional>

#include <QHttpServer>
#include <QHttpServerResponse>

namespace vornik::service {

// The link to the Redis that several instances share.
enum class RedisLink {
    // Started without --redis: one process on its own.
    Off,
    // Commands and the message bus work.
    Up,
    // Redis cannot be reached; no new visit can be opened until it is back.
    Down,
};

// How this instance stands, for a proxy in front that decides where new visits go. It holds no
// numbers, names or secrets: anyone who can reach the port may ask.
struct Health {
    // Every connection place is taken, so a new visit's sockets would be refused.
    bool full = false;
    RedisLink redis = RedisLink::Off;
};

// 200 with {"state":"serving","redis":"off"} (redis also "up") while the instance takes new
// visits; 503 with "state" "full", or with "redis" "down", when it does not. An instance that
// shuts down stops listening at once, so a check then fails on its connection.
QHttpServerResponse healthResponse(const Health& health);

// Answers GET /health with what `current` reports at the time of each request.
void addHealthRoute(QHttpServer& http, std::function<Health()> current);

}  // namespace vornik::service
