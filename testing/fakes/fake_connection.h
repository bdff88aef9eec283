/*
 * Stands in for the network connection: sends are recorded, and the test decides what comes back.
 * A receive stores one callback, and the next frame, pong, failure or cancel uses it up by posting
 * it to the scheduler. The connector keeps each connection it opened, so a test can also inspect
 * earlier ones after a reconnect.
 */
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ports/connection.h"
#include "ports/scheduler.h"

namespace vornik {

// A connection the test plays the service on. Answers go through the scheduler, as the real
// one delivers them as main-thread jobs.
class FakeConnection final : public Connection {
  public:
    FakeConnection(Scheduler& scheduler, std::string openedUrl, std::size_t maxSize)
        : url(std::move(openedUrl)), maxMessageSize(maxSize), scheduler_(scheduler) {}

    void send(const std::string& text) override { sent.push_back(text); }
    void ping() override { ++pings; }

    void receive(std::function<void(Answer)> onAnswer) override {
        ++receives;
        pending_ = std::move(onAnswer);
        // A receive on a connection already closed still gets its answer, an error, instead of
        // waiting forever.
        if (closed()) answer({Answer::Kind::Error, {}});
    }

    void cancel(int closeCode) override {
        // Set before answering, so closed() is already true when the pending receive hears its
        // error.
        cancelledWith = closeCode;
        answer({Answer::Kind::Error, {}});
    }

    // The service sends a frame; it reaches the controller when the scheduler runs.
    void deliver(Answer::Kind kind, std::string data) { answer({kind, std::move(data)}); }
    void deliverText(std::string text) { deliver(Answer::Kind::Text, std::move(text)); }
    void deliverPong() { deliver(Answer::Kind::Pong, {}); }
    // The connection breaks on the service's side.
    void fail() {
        failed = true;
        answer({Answer::Kind::Error, {}});
    }

    bool closed() const { return failed || cancelledWith.has_value(); }
    bool hasPendingReceive() const { return static_cast<bool>(pending_); }

    const std::string url;
    // Recorded for the test to check; deliver() does not enforce it.
    const std::size_t maxMessageSize;
    std::vector<std::string> sent;
    std::optional<int> cancelledWith;
    bool failed = false;
    int receives = 0;
    int pings = 0;

  private:
    void answer(Answer a) {
        // Without a waiting receive the answer is dropped, not kept for the next one, so a test
        // must deliver after the controller has asked.
        if (!pending_) return;
        scheduler_.post(
            [callback = std::exchange(pending_, {}), a = std::move(a)] { callback(a); });
    }

    Scheduler& scheduler_;
    std::function<void(Answer)> pending_;
};

class FakeConnector final : public Connector {
  public:
    explicit FakeConnector(Scheduler& scheduler) : scheduler_(scheduler) {}

    std::shared_ptr<Connection> open(const std::string& url, std::size_t maxMessageSize) override {
        connections.push_back(std::make_shared<FakeConnection>(scheduler_, url, maxMessageSize));
        return connections.back();
    }

    // Needs at least one opened connection; back() on an empty vector is undefined.
    FakeConnection& last() { return *connections.back(); }

    std::vector<std::shared_ptr<FakeConnection>> connections;

  private:
    Scheduler& scheduler_;
};

}  // namespace vornik
