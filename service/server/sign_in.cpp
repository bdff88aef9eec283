#include "server/sign_in.h"

#include "server/attempt_source.h"

#include <utility>

#include <QCryptographicHash>
#include <QList>
#include <QRandomGenerator>

namespace vornik::service {

namespace {

constexpr auto sessionLength = std::chrono::hours(12);
constexpr std::size_t maxSessions = 1000;

QByteArray randomToken() {
    QByteArray bytes(32, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()),
                                          bytes.size() / 4);
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// The time taken does not tell how much of the typed secret was right: both sides are hashed to
// the same length, then every byte is compared.
bool sameSecret(const QByteArray& typed, const QByteArray& secret) {
    const QByteArray a = QCryptographicHash::hash(typed, QCryptographicHash::Sha256);
    const QByteArray b = QCryptographicHash::hash(secret, QCryptographicHash::Sha256);
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return difference == 0 && !secret.isEmpty();
}

// Sign-in attempts: a few free wrong ones, then waits that double.
AttemptLimits signInLimits() {
    AttemptLimits limits;
    limits.freeFailures = 3;
    return limits;
}

}  // namespace

SignIn::SignIn(std::optional<QByteArray> secret) : attempts_(signInLimits()) {
    if (secret) {
        secret_ = std::move(*secret);
    } else {
        secret_ = randomToken();
        oneTime_ = secret_;
    }
}

SignIn::Attempt SignIn::attempt(const QByteArray& typed, const QHostAddress& from, TimePoint now) {
    const QString source = attemptSource(from);
    if (!attempts_.mayTry(source, now)) return {Result::Limited, {}};
    if (!sameSecret(typed, secret_)) {
        attempts_.failed(source, now);
        return {Result::Wrong, {}};
    }
    // A made secret is spent by its one use.
    if (!oneTime_.isEmpty()) {
        secret_.clear();
        oneTime_.clear();
    }
    std::erase_if(sessions_, [&](const auto& session) { return session.second <= now; });
    if (sessions_.size() >= maxSessions) sessions_.erase(sessions_.begin());
    QByteArray session = randomToken();
    sessions_[session] = now + sessionLength;
    return {Result::SignedIn, session};
}

bool SignIn::signedIn(const QByteArray& cookieHeader, TimePoint now) const {
    for (const QByteArray& part : cookieHeader.split(';')) {
        const QByteArray cookie = part.trimmed();
        const qsizetype equals = cookie.indexOf('=');
        if (equals < 0 || cookie.left(equals) != cookieName) continue;
        const auto found = sessions_.find(cookie.mid(equals + 1));
        if (found != sessions_.end() && found->second > now) return true;
    }
    return false;
}

}  // namespace vornik::service
