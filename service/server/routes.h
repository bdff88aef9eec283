#pragma once

#include <optional>

#include <QHttpServer>
#include <QString>
#include <QWebSocket>

#include "server/sign_in.h"
#include "server/trusted_proxies.h"

namespace vornik::service {

// The pages, with the headers that keep them to this service's own files, and the WebSocket
// paths, whose upgrades the server then hands over.
// The console's page needs a technician's session, of this instance or one it mirrors;
// `/sign-in` makes one. `secure` marks the session cookie for TLS only. Sign-in attempts
// through `proxies`, which must outlive `http`, count under the client's address they forward.
void addRoutes(QHttpServer& http, SignIn& signIn, bool secure, const TrustedProxies& proxies);

// Pages may only be driven from pages this service served. In the clear, on loopback, the Origin
// a browser sends must name the address and port the connection came to, which no other site
// can, even one whose name was made to point here. Over TLS the Origin must be https and name
// the host the browser asked for, which the certificate vouches for. Through a trusted proxy in
// the clear, the Origin must name what the browser asked the proxy for, as
// originMatchesProxied() checks.
bool fromOwnOrigin(const QWebSocket& socket, bool secure, const TrustedProxies& proxies);

// Whom a WebSocket speaks for, by the path it was opened on.
enum class SocketRole { Helper, CustomerPage, Console };

// Nothing for a path that is none of this service's sockets.
std::optional<SocketRole> socketRole(const QString& path);

}  // namespace vornik::service
