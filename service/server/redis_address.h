#pragma once

#include <optional>

#include <QString>

namespace vornik::service {

// Where Redis listens: a TCP host and port, or a Unix socket when `socketPath` is set.
struct RedisAddress {
    QString host;
    int port = 6379;
    QString socketPath;

    bool operator==(const RedisAddress&) const = default;
};

// Reads `redis://host[:port]` or `unix:///path/to/socket`; nothing for anything else, a
// password or database number among them, which the service does not use.
std::optional<RedisAddress> readRedisAddress(const QString& url);

}  // namespace vornik::service
