#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>

#include <QObject>
#include <QTimer>

namespace vornik::service {

class DeadlineQueue;

// One scheduled call of a DeadlineQueue, cancelled when the handle goes.
class Deadline {
  public:
    Deadline() = default;
    Deadline(DeadlineQueue& queue, std::uint64_t id) : queue_(&queue), id_(id) {}
    Deadline(Deadline&& other) noexcept
        : queue_(std::exchange(other.queue_, nullptr)), id_(other.id_) {}
    Deadline& operator=(Deadline&& other) noexcept {
        if (this != &other) {
            cancel();
            queue_ = std::exchange(other.queue_, nullptr);
            id_ = other.id_;
        }
        return *this;
    }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;
    ~Deadline() { cancel(); }

    void cancel();

  private:
    DeadlineQueue* queue_ = nullptr;
    std::uint64_t id_ = 0;
};

// The deadlines of every connection on one timer, armed for the earliest of them only: the
// event loop then keeps one timer however many connections wait, and none while none does.
// Main thread only.
class DeadlineQueue {
  public:
    using Clock = std::chrono::steady_clock;

    DeadlineQueue();
    DeadlineQueue(const DeadlineQueue&) = delete;
    DeadlineQueue& operator=(const DeadlineQueue&) = delete;

    // Calls `expired` from the event loop once `after` has passed, unless the handle is
    // cancelled or destroyed first. The queue must outlive the handle.
    [[nodiscard]] Deadline schedule(Clock::duration after, std::function<void()> expired);

  private:
    friend class Deadline;
    void cancel(std::uint64_t id);
    void arm();
    void fire();

    std::map<std::pair<Clock::time_point, std::uint64_t>, std::function<void()>> queue_;
    std::map<std::uint64_t, Clock::time_point> due_;
    std::uint64_t last_ = 0;
    QTimer timer_;
};

}  // namespace vornik::service
