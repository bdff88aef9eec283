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

// "state" says what the instance does with a new visit: "serving" it (200), or not (503):
// "full" while every connection place is taken, else "refusing" while the link to Redis is
// down. "redis" is the link: "off", "up" or "down". A proxy needs only the status code. An
// instance that shuts down stops listening at once, so a check then fails on its connection.
QHttpServerResponse healthResponse(const Health& health);

// Answers GET /health with what `current` reports at the time of each request.
void addHealthRoute(QHttpServer& http, std::function<Health()> current);

}  // namespace vornik::service
