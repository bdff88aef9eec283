/*
 * Keeps input calls in order until they are taken, and tracks which buttons and keys are down.
 * That record follows calls as they are pushed, so take leaves it alone.
 */
#include "adapters/portal/portal_call_queue.h"

namespace vornik {

bool PortalCallQueue::push(const PortalCall& call) {
    // Merging adds no entry, so it comes before the capacity check and works on a full queue too.
    if (merged(call)) return true;
    const bool pressable = call.kind == PortalCall::Kind::Button ||
                           call.kind == PortalCall::Kind::Key ||
                           call.kind == PortalCall::Kind::Keysym;
    const std::pair held{call.kind, call.code};
    const bool releasesHeld = pressable && !call.press && held_.contains(held);
    // With a capacity of 2 and two calls waiting, a new press is refused, but the release of a
    // held key goes in as a third.
    if (calls_.size() >= capacity_ && !releasesHeld) return false;
    calls_.push_back(call);
    if (pressable) {
        if (call.press) {
            held_.insert(held);
        } else {
            held_.erase(held);
        }
    }
    return true;
}

bool PortalCallQueue::merged(const PortalCall& call) {
    if (calls_.empty() || calls_.back().kind != call.kind) return false;
    PortalCall& last = calls_.back();
    switch (call.kind) {
        case PortalCall::Kind::MoveTo:
            // The node is replaced as well, so the merged move may change streams.
            last = call;
            return true;
        case PortalCall::Kind::MoveBy:
        case PortalCall::Kind::Scroll:
            last.x += call.x;
            last.y += call.y;
            return true;
        case PortalCall::Kind::Button:
        case PortalCall::Kind::Key:
        case PortalCall::Kind::Keysym:
            return false;
    }
    return false;
}

std::optional<PortalCall> PortalCallQueue::take() {
    if (calls_.empty()) return std::nullopt;
    PortalCall call = calls_.front();
    calls_.pop_front();
    return call;
}

void PortalCallQueue::clear() {
    calls_.clear();
    held_.clear();
}

}  // namespace vornik
