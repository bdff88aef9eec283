/*
 * Answers the service's HTTP requests and decides which role, if any, a WebSocket has by its path
 * and whether its Origin is the service's own. Pages are read from Qt resources and sent under one
 * set of security headers; signing in and out goes through SignIn and comes back as a redirect
 * that sets or clears the session cookie. An upgrade request on a socket path is left unanswered
 * for Qt to hand over, and socketRole() and fromOwnOrigin() then judge the opened socket. The
 * handlers keep references to `signIn` and `proxies`, so both have to outlive the server.
 */
#include "server/routes.h"

#include <chrono>

#include <QFile>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QUrl>
#include <QUrlQuery>

namespace vornik::service {

namespace {

using Status = QHttpServerResponder::StatusCode;

struct SocketPath {
    const char16_t* path;
    SocketRole role;
};

// Read twice: addRoutes() registers a GET route for each row, and socketRole() finds the role of
// an opened socket here. A path missing from this table gets no route that takes its upgrade.
constexpr SocketPath socketPaths[] = {
    {u"/ws/helper", SocketRole::Helper},
    {u"/ws/customer", SocketRole::CustomerPage},
    {u"/ws/tech", SocketRole::Console},
};

// Nothing but this service's own files and sockets, and no framing by other sites; only the
// sign-in page sends a form, to this service.
QByteArray securityPolicy(bool form) {
    // `form-action`, `base-uri` and `frame-ancestors` do not fall back to `default-src`, so each
    // has to be spelled out even to forbid it.
    return QByteArray(
               "default-src 'none'; script-src 'self'; style-src 'self'; "
               "connect-src 'self'; base-uri 'none'; form-action ") +
           (form ? "'self'" : "'none'") + "; frame-ancestors 'none'";
}

void setPageHeaders(QHttpServerResponse& response, bool form = false) {
    response.setHeader("Content-Security-Policy", securityPolicy(form));
    response.setHeader("X-Content-Type-Options", "nosniff");
    response.setHeader("Referrer-Policy", "no-referrer");
    // What `/tech` answers depends on the session, so a stored copy could show the console's page
    // after signing out.
    response.setHeader("Cache-Control", "no-store");
}

// `name` is joined to the resource path as it stands; callers pass fixed names, not text from a
// request. A page missing from the resources gives a bare 500 without the page headers.
QHttpServerResponse page(const QString& name, const QByteArray& mimeType, bool form = false) {
    QFile file(QStringLiteral(":/pages/") + name);
    if (!file.open(QIODevice::ReadOnly)) return QHttpServerResponse(Status::InternalServerError);
    QHttpServerResponse response(mimeType, file.readAll());
    setPageHeaders(response, form);
    return response;
}

QHttpServerResponse text(const QByteArray& sentence, Status status) {
    QHttpServerResponse response("text/plain; charset=utf-8", sentence + "\n", status);
    setPageHeaders(response);
    return response;
}

// 303 makes the browser follow with a GET even after a POST, so reloading the page it lands on
// does not send the password again.
QHttpServerResponse redirect(const QByteArray& to) {
    QHttpServerResponse response(Status::SeeOther);
    response.setHeader("Location", to);
    setPageHeaders(response);
    return response;
}

struct Typed {
    QString login;
    QByteArray password;
};

// A sign-in form's login and password, or the one-time link's secret, which signs in the
// local account as a form with no login does.
Typed typedSignIn(const QHttpServerRequest& request) {
    if (request.method() == QHttpServerRequest::Method::Get) {
        return {
            {},
            request.query().queryItemValue(QStringLiteral("secret"), QUrl::FullyDecoded).toUtf8()};
    }
    // The order matters, as QUrlQuery leaves '+' alone: `a+b%2Bc` first becomes `a b%2Bc` and is
    // then decoded to `a b+c`. Replacing after decoding would turn the real plus into a space too.
    QByteArray body = request.body();
    // A form's spaces come as '+', a '+' itself as %2B.
    body.replace('+', ' ');
    const QUrlQuery form(QString::fromUtf8(body));
    // Spaces around the login are dropped, but those in a password count and are kept below.
    const QString login =
        form.queryItemValue(QStringLiteral("login"), QUrl::FullyDecoded).trimmed();
    // A `password` field wins whenever it is present, even empty; `secret` is read only in its
    // absence.
    const QString password = form.queryItemValue(form.hasQueryItem(QStringLiteral("password"))
                                                     ? QStringLiteral("password")
                                                     : QStringLiteral("secret"),
                                                 QUrl::FullyDecoded);
    return {login, password.toUtf8()};
}

// Shared by the form's POST and the one-time link's GET. The parameter hides the function's own
// name here, and so do the captures in addRoutes(), which is why the calls there say
// `service::signIn`.
QHttpServerResponse signIn(SignIn& signIn, bool secure, const TrustedProxies& proxies,
                           const QHttpServerRequest& request) {
    const Typed typed = typedSignIn(request);
    // Attempts are counted by the client's address; behind a trusted proxy the connection's own
    // address would lump its clients together.
    const QHostAddress client =
        proxies.client(request.remoteAddress(), request.value("x-forwarded-for"));
    const SignIn::Attempt attempt =
        signIn.attempt(typed.login, typed.password, client, std::chrono::steady_clock::now());
    // Both refusals return from inside the switch, so the cookie below is set for a successful
    // attempt alone.
    switch (attempt.result) {
        case SignIn::Result::Limited:
            return text(
                "Too many wrong passwords from this network. Wait a minute, then try "
                "again.",
                Status::TooManyRequests);
        case SignIn::Result::Wrong:
            return text("That login or password isn't right. Go back and try again.",
                        Status::Forbidden);
        case SignIn::Result::SignedIn:
            break;
    }
    QHttpServerResponse response = redirect("/tech");
    // With neither Max-Age nor Expires the browser treats it as a session cookie. Its name and
    // path have to match those that `/sign-out` clears.
    response.setHeader("Set-Cookie", QByteArray(SignIn::cookieName) + "=" + attempt.session +
                                         "; Path=/; HttpOnly; SameSite=Strict" +
                                         (secure ? "; Secure" : ""));
    return response;
}

void notFound(QHttpServerResponder&& responder) {
    responder.write(QByteArray("Not found\n"), "text/plain; charset=utf-8", Status::NotFound);
}

// A request without the header compares an empty value and so counts as no upgrade.
bool isWebSocketUpgrade(const QHttpServerRequest& request) {
    return request.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0;
}

}  // namespace

void addRoutes(QHttpServer& http, SignIn& signIn, bool secure, const TrustedProxies& proxies) {
    const auto get = QHttpServerRequest::Method::Get;
    http.route("/", get, [] { return page("customer.html", "text/html; charset=utf-8"); });
    http.route("/tech", get, [&signIn](const QHttpServerRequest& request) {
        // Asks signedInAnywhere(), not the signedIn() that admits a console's socket, so a
        // technician signed in through another instance gets the page before this instance has
        // adopted the session.
        if (!signIn.signedInAnywhere(request.value("cookie"), std::chrono::steady_clock::now())) {
            return redirect("/sign-in");
        }
        return page("tech.html", "text/html; charset=utf-8");
    });
    http.route("/sign-in", get, [&signIn, secure, &proxies](const QHttpServerRequest& request) {
        // A plain visit shows the form; a link that carries `secret` is an attempt at once. This
        // is the one page whose policy lets a form be sent.
        if (!request.query().hasQueryItem(QStringLiteral("secret"))) {
            return page("sign-in.html", "text/html; charset=utf-8", true);
        }
        return service::signIn(signIn, secure, proxies, request);
    });
    http.route("/sign-in", QHttpServerRequest::Method::Post,
               [&signIn, secure, &proxies](const QHttpServerRequest& request) {
                   return service::signIn(signIn, secure, proxies, request);
               });
    // The console's sign-out button; the session's consoles close with it.
    http.route("/sign-out", QHttpServerRequest::Method::Post,
               [&signIn, secure](const QHttpServerRequest& request) {
                   signIn.signOut(request.value("cookie"));
                   QHttpServerResponse response = redirect("/sign-in");
                   // A browser replaces a cookie only when name and path match, so `Path=/`
                   // repeats what signIn() set; Max-Age=0 then deletes it.
                   response.setHeader("Set-Cookie", QByteArray(SignIn::cookieName) +
                                                        "=; Path=/; Max-Age=0; HttpOnly; "
                                                        "SameSite=Strict" +
                                                        (secure ? "; Secure" : ""));
                   return response;
               });
    http.route("/customer.js", get,
               [] { return page("customer.js", "text/javascript; charset=utf-8"); });
    http.route("/customer-texts.js", get,
               [] { return page("customer-texts.js", "text/javascript; charset=utf-8"); });
    http.route("/tech.js", get, [] { return page("tech.js", "text/javascript; charset=utf-8"); });
    // The console's parts, each a script of its own.
    for (const char* script :
         {"console-keys.js", "typing.js", "pad-scale.js", "picture-stats.js", "full-screen.js"}) {
        // Captured by value below, since the handler runs long after this loop has ended.
        const QString name = QString::fromLatin1(script);
        http.route("/" + name, get,
                   [name] { return page(name, "text/javascript; charset=utf-8"); });
    }
    http.route("/peer.js", get, [] { return page("peer.js", "text/javascript; charset=utf-8"); });
    http.route("/heartbeat.js", get,
               [] { return page("heartbeat.js", "text/javascript; charset=utf-8"); });
    http.route("/protocol.js", get,
               [] { return page("protocol.js", "text/javascript; charset=utf-8"); });
    http.route("/style.css", get, [] { return page("style.css", "text/css; charset=utf-8"); });
    // Qt hands an upgrade over only when a route takes its request; that route must leave
    // the connection unanswered, and answers only requests that are no upgrade.
    for (const SocketPath& socket : socketPaths) {
        http.route(QString::fromUtf16(socket.path), get,
                   [](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                       if (!isWebSocketUpgrade(request)) notFound(std::move(responder));
                   });
    }
    http.setMissingHandler([](const QHttpServerRequest&, QHttpServerResponder&& responder) {
        notFound(std::move(responder));
    });
}

// The match is exact and minds case: `/ws/tech` is a console, `/ws/tech/` is nothing.
std::optional<SocketRole> socketRole(const QString& path) {
    for (const SocketPath& socket : socketPaths) {
        if (path == QStringView(socket.path)) return socket.role;
    }
    return std::nullopt;
}

// Three ways to compare, tried in order: the forwarded request for a trusted proxy in the clear,
// the host asked for over TLS, and otherwise the connection's own local address and port.
bool fromOwnOrigin(const QWebSocket& socket, bool secure, const TrustedProxies& proxies) {
    const QUrl origin(socket.origin(), QUrl::StrictMode);
    // An Origin is a scheme, a host and perhaps a port, so anything beyond that is turned away. A
    // missing Origin is not a valid URL, and the opaque `null` has no scheme, so both fail here as
    // well.
    if (!origin.isValid() || origin.scheme() != (secure ? u"https" : u"http") ||
        !origin.userInfo().isEmpty() || !origin.path().isEmpty() || origin.hasQuery() ||
        origin.hasFragment()) {
        return false;
    }
    if (!secure && proxies.trusts(socket.peerAddress())) {
        return originMatchesProxied(origin, socket.requestUrl(),
                                    socket.request().rawHeader("X-Forwarded-Proto"));
    }
    if (secure) {
        const QUrl asked = socket.requestUrl();
        // Default ports are filled in on both sides: an Origin without a port equals a request
        // that names 443, but not one that names 8443.
        return !asked.host().isEmpty() &&
               origin.host().compare(asked.host(), Qt::CaseInsensitive) == 0 &&
               origin.port(443) == asked.port(443);
    }
    // Browsers leave out port 80, so an Origin without a port passes only if the connection came
    // to port 80.
    if (origin.port(80) != socket.localPort()) return false;
    const QHostAddress local = socket.localAddress();
    const QString host = origin.host();
    // Accepted as a name without a lookup, provided that the connection really came in on
    // loopback.
    if (host == u"localhost") return local.isLoopback();
    // Other names are not resolved: a host that is no literal address parses to null and is
    // refused. The tolerant comparison lets an IPv4 Origin match a local address that a dual-stack
    // listener reports in its IPv6-mapped form.
    const QHostAddress named(host);
    return !named.isNull() && named.isEqual(local, QHostAddress::ConvertV4MappedToIPv4);
}

}  // namespace vornik::service
