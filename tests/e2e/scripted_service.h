#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QWebSocket>
#include <QWebSocketServer>

#include <nlohmann/json.hpp>

namespace vornik::e2e {

// The service the helper talks to, played on loopback: it records every frame of its one
// client and how the connection ended.
class ScriptedService {
  public:
    using Match = std::function<bool(const nlohmann::json&)>;

    ScriptedService();

    bool listen();
    std::string url() const;
    bool waitForClient();
    // The path the client asked for.
    const std::string& path() const { return path_; }

    void send(const nlohmann::json& message);
    // Drops the TCP connection without a closing handshake.
    void drop();

    const std::vector<nlohmann::json>& received() const { return received_; }
    // The first message from index `from` on that matches, waiting for it up to the deadline.
    std::optional<nlohmann::json> waitForMessage(const Match& matches, std::size_t from = 0);
    bool hasMessage(const Match& matches) const;

    // The code of the client's closing handshake, once one arrived.
    const std::optional<int>& closeCode() const { return closeCode_; }
    bool waitForCloseCode();
    // The connection is gone, with or without a handshake.
    bool waitForGone();

  private:
    QWebSocketServer server_;
    std::unique_ptr<QWebSocket> client_;
    std::string path_;
    std::vector<nlohmann::json> received_;
    std::optional<int> closeCode_;
    bool dropped_ = false;
    bool gone_ = false;
};

// Matches a message by its "type".
ScriptedService::Match ofType(std::string type);

}  // namespace vornik::e2e
