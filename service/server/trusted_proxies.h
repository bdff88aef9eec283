#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QUrl>

namespace vornik::service {

// The proxies in front of the service whose word is taken on the client behind a connection:
// its address (X-Forwarded-For) and whether the browser came over TLS (X-Forwarded-Proto). Only
// connections from these addresses are read so; a client that sends the headers itself is
// counted and checked by its own address as ever. None by default.
class TrustedProxies {
  public:
    TrustedProxies() = default;
    explicit TrustedProxies(QList<QHostAddress> addresses) : addresses_(std::move(addresses)) {}

    bool trusts(const QHostAddress& peer) const;
    // The address limits count a connection under: for a trusted proxy the last address of
    // `forwardedFor`, the one the proxy itself added; otherwise, or when that is no address,
    // the peer's own.
    QHostAddress client(const QHostAddress& peer, const QByteArray& forwardedFor) const;

  private:
    QList<QHostAddress> addresses_;
};

// Whether a page's Origin names the address the browser asked a trusted proxy for (`asked`,
// from the Host header) over the scheme the proxy says it came by: https when
// `forwardedProto` says so, else http. In the clear the host must be an IP address or
// localhost, since a name could have been made to point at the proxy by another site; over
// TLS the proxy's certificate vouches for the name.
bool originMatchesProxied(const QUrl& origin, const QUrl& asked, const QByteArray& forwardedProto);

}  // namespace vornik::service
