/*
 * Slows down guessing with two brakes: a wait per source that doubles, and a token bucket that
 * failures from all sources drain. mayTry() only asks; the caller reports a wrong number through
 * failed(), which counts it and takes a token. Both refill the bucket first, so its level is
 * current.
 */
#include "rules/attempt_limiter.h"

#include <algorithm>
#include <cmath>

namespace vornik::service {

namespace {

constexpr auto firstWait = std::chrono::seconds(1);
constexpr auto longestWait = std::chrono::hours(1);
constexpr auto memory = std::chrono::hours(1);
// A customer who mistyped once is not held back by an attack on others.
constexpr int forgivenFailures = 1;
// Failures the global bucket holds, in seconds of its rate.
constexpr double burstSeconds = 10;

// Doubles from one second: 0 gives 1 s, 3 gives 8 s, 11 gives 2048 s. The next step, 4096 s, would
// pass the hour, and returning early also keeps the shift from overflowing.
std::chrono::steady_clock::duration waitAfter(int extraFailures) {
    if (extraFailures >= 12) return longestWait;
    return std::min<std::chrono::steady_clock::duration>(firstWait * (1 << extraFailures),
                                                         longestWait);
}

}  // namespace

AttemptLimiter::AttemptLimiter(const AttemptLimits& limits)
    : limits_(limits), tokens_(limits.failuresPerSecond * burstSeconds) {}

bool AttemptLimiter::mayTry(const QString& source, TimePoint now) {
    refill(now);
    const auto found = failures_.find(source);
    if (found == failures_.end()) return true;
    const Failures& failures = found->second;
    if (now - failures.last >= memory) {
        failures_.erase(found);
        return true;
    }
    const int extra = failures.count - limits_.freeFailures;
    if (extra >= 0 && now < failures.last + waitAfter(extra)) return false;
    // With the bucket empty, a source with one failure still passes, while one with two needs a
    // whole token.
    return failures.count <= forgivenFailures || tokens_ >= 1;
}

void AttemptLimiter::failed(const QString& source, TimePoint now) {
    refill(now);
    Failures& failures = failures_[source];
    ++failures.count;
    failures.last = now;
    tokens_ = std::max(0.0, tokens_ - 1);
}

void AttemptLimiter::forget(TimePoint now) {
    std::erase_if(failures_, [&](const auto& entry) { return now - entry.second.last >= memory; });
}

void AttemptLimiter::refill(TimePoint now) {
    if (refilled_) {
        const double seconds = std::chrono::duration<double>(now - *refilled_).count();
        tokens_ = std::min(limits_.failuresPerSecond * burstSeconds,
                           tokens_ + seconds * limits_.failuresPerSecond);
    }
    refilled_ = now;
}

}  // namespace vornik::service
