#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QSslConfiguration>

#include <nlohmann/json.hpp>

#include "support/loopback_peer.h"

namespace vornik::e2e {

// The service the helper talks to, played on loopback: the helper's frames as JSON, and how
// the connection ended.
class ScriptedService {
  public:
    using Match = std::function<bool(const nlohmann::json&)>;

    // Before listen(): serve over TLS with this certificate and key, reached as "localhost".
    void secureWith(const QSslConfiguration& tls);

    bool listen() { return peer_->listen(); }
    std::string url() const {
        return secure_ ? peer_->url("wss", "/ws/helper", "localhost")
                       : peer_->url("ws", "/ws/helper");
    }
    bool waitForClient() { return peer_->waitForClient(); }
    // The path the client asked for.
    const std::string& path() const { return peer_->path(); }

    void send(const nlohmann::json& message) { peer_->send(message.dump()); }
    // Drops the TCP connection without a closing handshake.
    void drop() { peer_->drop(); }

    const std::vector<nlohmann::json>& received() const;
    // The first message from index `from` on that matches, waiting for it up to the deadline.
    std::optional<nlohmann::json> waitForMessage(const Match& matches, std::size_t from = 0);
    bool hasMessage(const Match& matches) const;

    // The code of the client's closing handshake, once one arrived.
    std::optional<int> closeCode() const { return peer_->closeCode(); }
    bool waitForCloseCode() { return peer_->waitForCloseCode(); }
    // The connection is gone, with or without a handshake.
    bool waitForGone() { return peer_->waitForGone(); }

  private:
    bool secure_ = false;
    std::unique_ptr<test::LoopbackPeer> peer_ = std::make_unique<test::LoopbackPeer>();
    // The peer's texts parsed, as far as they have been read.
    mutable std::vector<nlohmann::json> received_;
};

// Matches a message by its "type".
ScriptedService::Match ofType(std::string type);

}  // namespace vornik::e2e
