#include "rules/attempt_limiter.h"
#include "server/attempt_source.h"

#include <chrono>
#include <vector>

#include <gtest/gtest.h>

namespace vornik::service {
namespace {

TEST(AttemptSource, CountsIpv4ByAddressAndIpv6ByNetwork) {
    const struct {
        const char* address;
        const char* source;
    } rows[] = {
        {"192.0.2.7", "192.0.2.7"},
        {"::ffff:192.0.2.7", "192.0.2.7"},
        {"2001:db8:1:2:aaaa:bbbb:cccc:dddd", "2001:db8:1:2::/64"},
        {"2001:db8:1:2::1", "2001:db8:1:2::/64"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(attemptSource(QHostAddress(QString::fromLatin1(row.address))),
                  QString::fromLatin1(row.source))
            << row.address;
    }
}

// Each step: a source fails or asks, at a time in seconds.
TEST(AttemptLimiter, WaitsDoubleForgetAndShareTheGlobalRate) {
    enum class Op { Fail, MayTry, MayNot };
    struct Step {
        double at;
        const char* source;
        Op op;
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
    } scripts[] = {
        {"five free, then waits of one and two seconds",
         {{0, "a", Op::Fail},
          {0, "a", Op::Fail},
          {0, "a", Op::Fail},
          {0, "a", Op::Fail},
          {0, "a", Op::MayTry},
          {0, "a", Op::Fail},
          {0.9, "a", Op::MayNot},
          {0.9, "b", Op::MayTry},
          {1, "a", Op::MayTry},
          {1, "a", Op::Fail},
          {2.9, "a", Op::MayNot},
          {3, "a", Op::MayTry}}},
        {"failures are forgotten after an hour without one",
         {{0, "a", Op::Fail},
          {0, "a", Op::Fail},
          {0, "a", Op::Fail},
          {0, "a", Op::Fail},
          {0, "a", Op::Fail},
          {0, "a", Op::Fail},
          {3599, "a", Op::MayTry},
          {3599, "a", Op::Fail},
          {3600, "a", Op::MayNot},
          {7199, "a", Op::MayTry}}},
        {"past the global burst only sources with one failure at most are heard",
         {{0, "a", Op::Fail},
          {0, "a", Op::Fail},
          {0, "b", Op::Fail},
          {0, "b", Op::Fail},
          {0, "c", Op::Fail},
          {0, "c", Op::Fail},
          {0, "d", Op::Fail},
          {0, "d", Op::Fail},
          {0, "e", Op::Fail},
          {0, "e", Op::Fail},
          {0, "a", Op::MayNot},
          {0, "f", Op::MayTry},
          {0, "g", Op::Fail},
          {0, "g", Op::MayTry},
          {1, "a", Op::MayTry}}},
    };
    for (const auto& script : scripts) {
        SCOPED_TRACE(script.name);
        AttemptLimiter limiter(AttemptLimits{});
        const std::chrono::steady_clock::time_point start;
        for (const Step& step : script.steps) {
            const auto now =
                start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(step.at));
            const QString source = QString::fromLatin1(step.source);
            if (step.op == Op::Fail) {
                limiter.failed(source, now);
            } else {
                EXPECT_EQ(limiter.mayTry(source, now), step.op == Op::MayTry)
                    << step.source << " at " << step.at;
            }
        }
    }
}

}  // namespace
}  // namespace vornik::service
