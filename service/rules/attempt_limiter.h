#pragma once

#include <chrono>
#include <map>
#include <optional>

#include <QString>

namespace vornik::service {

// How many reference numbers may be tried before trying costs waiting.
struct AttemptLimits {
    // Wrong numbers one address may send before it must wait; each further one doubles the
    // wait, from a second up to an hour. An address's failures are forgotten after an hour
    // without one.
    int freeFailures = 5;
    // Wrong numbers per second over all addresses. Beyond it only addresses with at most one
    // recent wrong number (a customer who mistyped) are still heard.
    double failuresPerSecond = 1;
    // Helper sockets open at once from one address.
    int helpersPerAddress = 8;
};

// Failed attempts per source (an address as attemptSource() names it) and over all sources.
class AttemptLimiter {
  public:
    using TimePoint = std::chrono::steady_clock::time_point;

    explicit AttemptLimiter(const AttemptLimits& limits);

    // Whether a number from `source` may be checked at `now`.
    bool mayTry(const QString& source, TimePoint now);
    void failed(const QString& source, TimePoint now);
    // Drops the sources whose failures are forgotten by now.
    void forget(TimePoint now);

  private:
    struct Failures {
        int count = 0;
        TimePoint last;
    };

    void refill(TimePoint now);

    AttemptLimits limits_;
    std::map<QString, Failures> failures_;
    // A token bucket of failures over all sources.
    double tokens_;
    std::optional<TimePoint> refilled_;
};

}  // namespace vornik::service
