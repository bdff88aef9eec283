/*
 * Answers page requests from files in the program's Qt resources, each under the same restrictive
 * headers, and checks which page a WebSocket was opened from. The three WebSocket paths answer
 * plain requests with a 404 and leave upgrades open, so that Qt can hand them over as sockets.
 * Once a socket is connected, fromOwnOrigin judges it by the Origin it sent. Paths without a route
 * get the same 404.
 */
#include "tools/service/routes.h"

#include <QFile>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QUrl>

namespace vornik::service {

namespace {

using Status = QHttpServerResponder::StatusCode;

QHttpServerResponse page(const QString& name, const QByteArray& mimeType) {
    QFile file(QStringLiteral(":/pages/") + name);
    if (!file.open(QIODevice::ReadOnly)) return QHttpServerResponse(Status::InternalServerError);
    QHttpServerResponse response(mimeType, file.readAll());
    // Nothing but this service's own files and sockets, and no framing by other sites.
    response.setHeader("Content-Security-Policy",
                       "default-src 'none'; script-src 'self'; style-src 'self'; "
                       "connect-src 'self'; base-uri 'none'; form-action 'none'; "
                       "frame-ancestors 'none'");
    response.setHeader("X-Content-Type-Options", "nosniff");
    response.setHeader("Referrer-Policy", "no-referrer");
    response.setHeader("Cache-Control", "no-store");
    return response;
}

void notFound(QHttpServerResponder&& responder) {
    responder.write(QByteArray("Not found\n"), "text/plain; charset=utf-8", Status::NotFound);
}

bool isWebSocketUpgrade(const QHttpServerRequest& request) {
    return request.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0;
}

}  // namespace

void addRoutes(QHttpServer& http) {
    const auto get = QHttpServerRequest::Method::Get;
    http.route("/", get, [] { return page("customer.html", "text/html; charset=utf-8"); });
    http.route("/tech", get, [] { return page("tech.html", "text/html; charset=utf-8"); });
    http.route("/customer.js", get,
               [] { return page("customer.js", "text/javascript; charset=utf-8"); });
    http.route("/tech.js", get, [] { return page("tech.js", "text/javascript; charset=utf-8"); });
    http.route("/peer.js", get, [] { return page("peer.js", "text/javascript; charset=utf-8"); });
    http.route("/style.css", get, [] { return page("style.css", "text/css; charset=utf-8"); });
    // Qt hands an upgrade over only when a route takes its request; that route must leave
    // the connection unanswered, and answers only requests that are no upgrade.
    for (const char* path : {"/ws/helper", "/ws/customer", "/ws/tech"}) {
        http.route(path, get,
                   [](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                       if (!isWebSocketUpgrade(request)) notFound(std::move(responder));
                   });
    }
    http.setMissingHandler([](const QHttpServerRequest&, QHttpServerResponder&& responder) {
        notFound(std::move(responder));
    });
}

// An origin is just a scheme, a host and an optional port, so a value with user info, a path, a
// query or a fragment is refused. The scheme must agree with secure: an http origin fails here
// when secure is set.
bool fromOwnOrigin(const QWebSocket& socket, bool secure) {
    const QUrl origin(socket.origin(), QUrl::StrictMode);
    if (!origin.isValid() || origin.scheme() != (secure ? u"https" : u"http") ||
        !origin.userInfo().isEmpty() || !origin.path().isEmpty() || origin.hasQuery() ||
        origin.hasFragment()) {
        return false;
    }
    if (secure) {
        // Over https the origin is held against the host and port the client asked for, not the
        // socket's local address. A port left out counts as 443 on both sides, so an origin
        // without one matches a request that names 443.
        const QUrl asked = socket.requestUrl();
        return !asked.host().isEmpty() &&
               origin.host().compare(asked.host(), Qt::CaseInsensitive) == 0 &&
               origin.port(443) == asked.port(443);
    }
    if (origin.port(80) != socket.localPort()) return false;
    const QHostAddress local = socket.localAddress();
    const QString host = origin.host();
    // A loopback connection may be IPv4 or IPv6, so localhost is matched by kind. Other names
    // leave the QHostAddress null and are refused, even if they resolve to this machine.
    if (host == u"localhost") return local.isLoopback();
    const QHostAddress named(host);
    return !named.isNull() && named.isEqual(local, QHostAddress::ConvertV4MappedToIPv4);
}

}  // namespace vornik::service
