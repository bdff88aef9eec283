#pragma once

#include <QHttpServer>
#include <QWebSocket>

namespace vornik::service {

// The pages, with the headers that keep them to this service's own files, and the WebSocket
// paths, whose upgrades the server then hands over.
void addRoutes(QHttpServer& http);

// Pages may only be driven from pages this service served: the Origin a browser sends must
// name the address and port the connection came to.
bool fromOwnOrigin(const QWebSocket& socket);

}  // namespace vornik::service
