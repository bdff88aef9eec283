#pragma once

#include <optional>

#include <QHostAddress>
#include <QHttpServer>
#include <QSslConfiguration>

#include "server/connection_gate.h"

namespace vornik::service {

// Listens for `http` on the address, over TLS when given its configuration; every connection it
// accepts, the WebSockets upgraded from them included, sends each small frame at once instead
// of waiting for the previous one's acknowledgement. Each connection passes `gate` first, which
// must outlive `http`. The port listened on, or 0 when the address cannot be had.
quint16 listenWithoutDelay(QAbstractHttpServer& http, ConnectionGate& gate,
                           const QHostAddress& address, quint16 port,
                           const std::optional<QSslConfiguration>& tls);

}  // namespace vornik::service
