/*
 * A token bucket: take() adds what the time since the last call earned, then spends one token. At
 * 50 per second, 100 frames pass at once, then one every 20 ms.
 */
#include "rules/frame_budget.h"

#include <algorithm>

namespace vornik::service {

namespace {

constexpr double burstSeconds = 2;

}  // namespace

FrameBudget::FrameBudget(double perSecond)
    : perSecond_(perSecond), tokens_(perSecond * burstSeconds) {}

bool FrameBudget::take(TimePoint now) {
    if (refilled_) {
        const double elapsed = std::chrono::duration<double>(now - *refilled_).count();
        tokens_ =
            std::min(perSecond_ * burstSeconds, tokens_ + std::max(0.0, elapsed) * perSecond_);
    }
    refilled_ = now;
    if (tokens_ < 1) return false;
    tokens_ -= 1;
    return true;
}

}  // namespace vornik::service
