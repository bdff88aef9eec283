/*
 * Decides whose address a connection counts under, and whether a page's origin fits the address
 * asked for through a proxy. Forwarded headers carry weight only after the peer matched the
 * configured list; with an empty list each peer stands for itself.
 */
#include "server/trusted_proxies.h"

#include <algorithm>

namespace vornik::service {

bool TrustedProxies::trusts(const QHostAddress& peer) const {
    return std::any_of(addresses_.begin(), addresses_.end(), [&peer](const QHostAddress& proxy) {
        // The conversion lets an IPv4 proxy match when a dual-stack socket reports it as an
        // IPv4-mapped IPv6 address.
        return proxy.isEqual(peer, QHostAddress::ConvertV4MappedToIPv4);
    });
}

QHostAddress TrustedProxies::client(const QHostAddress& peer,
                                    const QByteArray& forwardedFor) const {
    if (!trusts(peer)) return peer;
    // Each proxy on the way appends; earlier entries are the client's own word.
    const QByteArray last = forwardedFor.mid(forwardedFor.lastIndexOf(',') + 1).trimmed();
    const QHostAddress forwarded(QString::fromLatin1(last));
    return forwarded.isNull() ? peer : forwarded;
}

bool originMatchesProxied(const QUrl& origin, const QUrl& asked, const QByteArray& forwardedProto) {
    const bool tls = forwardedProto.trimmed().compare("https", Qt::CaseInsensitive) == 0;
    const int defaultPort = tls ? 443 : 80;
    if (origin.scheme() != (tls ? u"https" : u"http") || asked.host().isEmpty() ||
        origin.host().compare(asked.host(), Qt::CaseInsensitive) != 0 ||
        origin.port(defaultPort) != asked.port(defaultPort)) {
        return false;
    }
    return tls || asked.host() == u"localhost" || !QHostAddress(asked.host()).isNull();
}

}  // namespace vornik::service
