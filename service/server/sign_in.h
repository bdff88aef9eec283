#pragma once

#include <chrono>
#include <map>
#include <optional>

#include <QByteArray>
#include <QHostAddress>
#include <QString>

#include "rules/attempt_limiter.h"

namespace vornik::service {

// The technicians' sign-in: a secret, from a file or made at start, exchanged for a session
// that a cookie carries. A secret made at start works once, through the link printed for it.
class SignIn {
  public:
    using TimePoint = std::chrono::steady_clock::time_point;

    // Without a secret of its own, one is made and `link` tells it.
    explicit SignIn(std::optional<QByteArray> secret);

    // The made secret, for the one-time link; empty when the secret came from a file.
    const QByteArray& oneTimeSecret() const { return oneTime_; }

    enum class Result { SignedIn, Wrong, Limited };
    struct Attempt {
        Result result = Result::Wrong;
        // The new session's cookie value when signed in.
        QByteArray session;
    };
    Attempt attempt(const QByteArray& typed, const QHostAddress& from, TimePoint now);

    // Whether a Cookie header carries a session that is still valid.
    bool signedIn(const QByteArray& cookieHeader, TimePoint now) const;

    static constexpr const char* cookieName = "vornik-session";

  private:
    QByteArray secret_;
    QByteArray oneTime_;
    AttemptLimiter attempts_;
    // Each session with the time it ends.
    std::map<QByteArray, TimePoint> sessions_;
};

}  // namespace vornik::service
