#pragma once

#include <chrono>

#include <QtGlobal>

namespace vornik::service {

// What each WebSocket of one role may do.
struct RoleLimits {
    // Time from the upgrade to the socket's first message; zero waits for ever.
    std::chrono::seconds firstMessage{0};
    int framesPerSecond = 0;
};

// How much of the service one connection, and one address, may hold. The defaults are what
// the command line documents.
struct ConnectionLimits {
    // A connection's request, head and body, must be whole this long after the connection
    // opened (its TLS handshake included) or its previous request ended. Ten seconds is many
    // round trips of the slowest network a support visit still works over; an idle kept-alive
    // connection is closed after as long, and the browser opens a new one when it needs one.
    std::chrono::seconds request{10};
    // Browsers send a few kilobytes of head at most; a cookie-laden one stays under this.
    qsizetype headBytes = 32 * 1024;
    // The one body the service reads is the sign-in form.
    qint64 bodyBytes = 16 * 1024;
    // Connections of every kind from one address. A team of technicians behind one address
    // holds a console each, and page loads are short-lived: the request deadline closes them.
    int perAddress = 64;
    // Connections over all addresses: two sockets for each of 4,000 visits, their consoles and
    // page loads. Kept below the open-file limit (the unit's LimitNOFILE).
    int total = 10000;
    // The helper says hello at once; the pages send nothing until their person acts. The
    // pointer is reported 30 times a second and signalling comes in bursts; the console sends
    // input as fast as its pointer moves, up to a few hundred events a second.
    RoleLimits helper{std::chrono::seconds(10), 100};
    RoleLimits customerPage{std::chrono::seconds(0), 100};
    RoleLimits console{std::chrono::seconds(0), 1000};
};

}  // namespace vornik::service
