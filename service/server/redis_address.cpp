/*
 * Splits a Redis URL into a socket path or a host and port, refusing any part that it would
 * otherwise have to ignore.
 */
#include "server/redis_address.h"

#include <QUrl>

namespace vornik::service {

std::optional<RedisAddress> readRedisAddress(const QString& url) {
    const QUrl read(url, QUrl::StrictMode);
    if (!read.isValid() || !read.userInfo().isEmpty() || read.hasQuery() || read.hasFragment()) {
        return std::nullopt;
    }
    RedisAddress address;
    if (read.scheme() == QLatin1String("unix")) {
        if (!read.host().isEmpty() || read.port() != -1 || read.path().isEmpty()) {
            return std::nullopt;
        }
        address.socketPath = read.path();
        return address;
    }
    if (read.scheme() != QLatin1String("redis") || read.host().isEmpty()) return std::nullopt;
    if (!read.path().isEmpty() && read.path() != QLatin1String("/")) return std::nullopt;
    address.host = read.host();
    address.port = read.port(6379);
    return address;
}

}  // namespace vornik::service
