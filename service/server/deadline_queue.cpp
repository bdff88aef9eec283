#include "server/deadline_queue.h"

#include <algorithm>

namespace vornik::service {

void Deadline::cancel() {
    if (queue_ != nullptr) std::exchange(queue_, nullptr)->cancel(id_);
}

DeadlineQueue::DeadlineQueue() {
    timer_.setSingleShot(true);
    // Connection deadlines are seconds long; a coarse timer may fire a little late.
    timer_.setTimerType(Qt::CoarseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { fire(); });
}

Deadline DeadlineQueue::schedule(Clock::duration after, std::function<void()> expired) {
    const std::uint64_t id = ++last_;
    const Clock::time_point due = Clock::now() + after;
    queue_.emplace(std::pair(due, id), std::move(expired));
    due_.emplace(id, due);
    if (queue_.begin()->first.second == id) arm();
    return Deadline(*this, id);
}

void DeadlineQueue::cancel(std::uint64_t id) {
    const auto found = due_.find(id);
    if (found == due_.end()) return;
    queue_.erase(std::pair(found->second, id));
    due_.erase(found);
    if (queue_.empty()) timer_.stop();
}

void DeadlineQueue::arm() {
    const auto wait =
        std::chrono::ceil<std::chrono::milliseconds>(queue_.begin()->first.first - Clock::now());
    timer_.start(std::max(wait, std::chrono::milliseconds(0)));
}

void DeadlineQueue::fire() {
    // Each call may schedule or cancel others, so the queue is looked at afresh each time.
    while (!queue_.empty() && queue_.begin()->first.first <= Clock::now()) {
        auto first = queue_.begin();
        std::function<void()> expired = std::move(first->second);
        due_.erase(first->first.second);
        queue_.erase(first);
        expired();
    }
    if (!queue_.empty()) arm();
}

}  // namespace vornik::service
