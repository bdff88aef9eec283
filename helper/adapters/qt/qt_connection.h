#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "ports/connection.h"

namespace vornik {

// WebSocket client connections on QWebSocket, on the Qt event loop of the calling thread.
// Certificates of wss:// servers are always verified; a failed check fails the connection.
// No subprotocol, extra headers or reconnection; pings only when asked, their pongs answered.
class QtConnector final : public Connector {
  public:
    std::shared_ptr<Connection> open(const std::string& url, std::size_t maxMessageSize) override;
};

}  // namespace vornik
