#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace vornik {

// One answer to a receive: the next message, the peer's answer to a ping, or an error once
// the connection has failed, was closed by the peer, or was cancelled.
struct Answer {
    enum class Kind { Text, Binary, Pong, Error };
    Kind kind = Kind::Error;
    std::string data;  // the message; empty for an error
};

// One WebSocket client connection. Opening starts the handshake; text sent before it
// completes goes out after it.
class Connection {
  public:
    virtual ~Connection() = default;
    // Queues one text frame; failures are not reported.
    virtual void send(const std::string& text) = 0;
    // Asks the peer for a pong, which comes back as an answer. Before the handshake completes
    // and after the end it does nothing: only a connection that is up can be silent.
    virtual void ping() = 0;
    // Asks for exactly one answer, delivered later as a main-thread job, in arrival order.
    // One receive may be outstanding at a time.
    virtual void receive(std::function<void(Answer)> onAnswer) = 0;
    // Closes with the code and no reason. Every pending and later receive answers an error.
    virtual void cancel(int closeCode) = 0;
};

class Connector {
  public:
    virtual ~Connector() = default;
    // A connection to `url` that fails when a message larger than `maxMessageSize` arrives.
    virtual std::shared_ptr<Connection> open(const std::string& url,
                                             std::size_t maxMessageSize) = 0;
};

}  // namespace vornik
