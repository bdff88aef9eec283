/*
 * Clears the last 8 of an IPv6 address's 16 bytes, so that addresses in one /64 give the same
 * text.
 */
#include "server/attempt_source.h"

#include <algorithm>
#include <iterator>

namespace vornik::service {

QString attemptSource(const QHostAddress& address) {
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    // An IPv4-mapped IPv6 address also counts as its IPv4 one.
    if (isV4) return QHostAddress(v4).toString();
    Q_IPV6ADDR v6 = address.toIPv6Address();
    std::fill(std::begin(v6.c) + 8, std::end(v6.c), quint8{0});
    return QHostAddress(v6).toString() + QStringLiteral("/64");
}

}  // namespace vornik::service
