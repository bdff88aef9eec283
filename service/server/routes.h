#pragma once

#include <QHttpServer>
#include <QWebSocket>

#include "server/sign_in.h"

namespace vornik::service {

// The pages, with the headers that keep them to this service's own files, and the WebSocket
// paths, whose upgrades the server then hands over.
// The console's page needs a technician's session; `/sign-in` makes one. `secure` marks the
// session cookie for TLS only.
void addRoutes(QHttpServer& http, SignIn& signIn, bool secure);

// Pages may only be driven from pages this service served. In the clear, on loopback, the Origin
// a browser sends must name the address and port the connection came to, which no other site
// can, even one whose name was made to point here. Over TLS the Origin must be https and name
// the host the browser asked for, which the certificate vouches for.
bool fromOwnOrigin(const QWebSocket& socket, bool secure);

}  // namespace vornik::service
