#include "server/connection_gate.h"

#include <memory>

#include <sys/socket.h>
#include <unistd.h>

#include <QHostAddress>

#include "server/attempt_source.h"
#include "server/request_guard.h"

namespace vornik::service {

std::optional<ConnectionPlace> ConnectionGate::admit(qintptr descriptor) {
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    const int fd = static_cast<int>(descriptor);
    // The socket API's own way to take any family of address.
    auto* address = reinterpret_cast<sockaddr*>(&peer);
    if (::getpeername(fd, address, &length) == 0) {
        const QHostAddress peerAddress(address);
        const QString source = attemptSource(peerAddress);
        if (counter_.open(source, !proxies_.trusts(peerAddress))) {
            return ConnectionPlace(counter_, source);
        }
    }
    ::close(fd);
    return std::nullopt;
}

void ConnectionGate::watch(QTcpSocket& socket, ConnectionPlace place) const {
    auto guard = std::make_unique<RequestGuard>(socket, std::move(place), limits_, deadlines_);
    // The socket owns it from here, and destroys it with itself.
    guard->setParent(&socket);
    guard.release();
}

}  // namespace vornik::service
