/*
 * Checks sign-in attempts and keeps the resulting sessions in a map from the cookie's token to the
 * login and end time. `attempt` passes the limiter, then the password check, then stores a new
 * session and tells the sharing callbacks its hashed key. Requests are matched to a session by the
 * token in their Cookie header. Sign-outs, account removals and ends heard from other instances go
 * through `end`, which erases the sessions before telling the listener. Sessions made elsewhere
 * enter by `adopt` and are marked, since some rules differ for them.
 */
#include "server/sign_in.h"

#include "server/attempt_source.h"
#include "server/password_hash.h"

#include <algorithm>
#include <utility>

#include <QCryptographicHash>
#include <QList>
#include <QRandomGenerator>

namespace vornik::service {

namespace {

constexpr auto sessionLength = std::chrono::hours(12);
// When the map is this full, `attempt` and `adopt` end one session before they add another.
constexpr std::size_t maxSessions = 1000;

// The 32 bytes are filled as 8 words of 4 bytes and give 43 characters. The URL alphabet without
// padding has no `=` or `;`, so the token fits in a cookie as it is.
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
    // `difference` stays 0 only if all 32 hash bytes agree. An empty secret means that none is set
    // or that it was spent, and must match nothing, not even an empty password.
    return difference == 0 && !secret.isEmpty();
}

// Sign-in attempts: a few free wrong ones, then waits that double.
AttemptLimits signInLimits() {
    AttemptLimits limits;
    limits.freeFailures = 3;
    return limits;
}

}  // namespace

// For `a=1; vornik-session=abc` the second part is trimmed, cut at its first `=`, and gives `abc`.
// The first cookie of that name wins.
std::optional<QByteArray> SignIn::carried(const QByteArray& cookieHeader) {
    for (const QByteArray& part : cookieHeader.split(';')) {
        const QByteArray cookie = part.trimmed();
        const qsizetype equals = cookie.indexOf('=');
        if (equals >= 0 && cookie.left(equals) == cookieName) return cookie.mid(equals + 1);
    }
    return std::nullopt;
}

// The secret is 256 random bits, so a plain hash of it cannot be turned back by guessing.
QByteArray SignIn::key(const QByteArray& session) {
    return QCryptographicHash::hash(session, QCryptographicHash::Sha256).toHex();
}

// With accounts but no secret, `secret_` stays empty and the local account cannot sign in.
SignIn::SignIn(std::optional<QByteArray> secret, bool withAccounts, QString localName)
    : localName_(std::move(localName)), attempts_(signInLimits()) {
    if (secret) {
        secret_ = std::move(*secret);
    } else if (!withAccounts) {
        secret_ = randomToken();
        oneTime_ = secret_;
    }
}

void SignIn::setAccounts(std::vector<Account> accounts) {
    accounts_ = std::move(accounts);
    // Made once, when the first accounts arrive, and kept over later changes of the accounts.
    if (!accounts_.empty() && unknownLoginHash_.isEmpty()) {
        unknownLoginHash_ = hashPassword(randomToken());
    }
    // Gathered first, because `end` erases from the map this loop walks.
    std::vector<QByteArray> gone;
    for (const auto& [token, session] : sessions_) {
        const bool kept = session.login.isEmpty() ||
                          std::any_of(accounts_.begin(), accounts_.end(),
                                      [&](const Account& a) { return a.login == session.login; });
        if (!kept) gone.push_back(token);
    }
    if (sharing_.ended) {
        for (const QByteArray& token : gone) sharing_.ended(key(token));
    }
    end(std::move(gone));
}

// A right answer can change state: a one-time secret is cleared, so the same call fails the next
// time. A configured secret leaves `oneTime_` empty and stays usable.
bool SignIn::passwordRight(const QString& login, const QByteArray& password) {
    if (login.isEmpty()) {
        const bool right = sameSecret(password, secret_);
        // A made secret is spent by its one use.
        if (right && !oneTime_.isEmpty()) {
            secret_.clear();
            oneTime_.clear();
        }
        return right;
    }
    const auto found = std::find_if(accounts_.begin(), accounts_.end(),
                                    [&](const Account& a) { return a.login == login; });
    const bool matches =
        passwordMatches(found != accounts_.end() ? found->hash : unknownLoginHash_, password);
    // The stand-by hash is compared only to spend the same time; without a found account even a
    // match is refused.
    return matches && found != accounts_.end();
}

// The limiter is asked before the password is looked at, so a source that must wait cannot spend
// the one-time secret, even with the right one.
SignIn::Attempt SignIn::attempt(const QString& login, const QByteArray& password,
                                const QHostAddress& from, TimePoint now) {
    const QString source = attemptSource(from);
    if (!attempts_.mayTry(source, now)) return {Result::Limited, {}};
    if (!passwordRight(login, password)) {
        attempts_.failed(source, now);
        return {Result::Wrong, {}};
    }
    std::erase_if(sessions_, [&](const auto& session) { return session.second.end <= now; });
    if (sessions_.size() >= maxSessions) {
        // The map is ordered by random tokens, so the one dropped is arbitrary, not the oldest.
        const auto& [dropped, held] = *sessions_.begin();
        // Made here, it would still hold at the instances that share it.
        if (!held.adopted && sharing_.ended) sharing_.ended(key(dropped));
        // The braces copy the token before `end` erases the entry that `dropped` refers to.
        end({dropped});
    }
    QByteArray session = randomToken();
    sessions_[session] = {login, localName_, now + sessionLength, false};
    if (sharing_.made) {
        // Read back from the map just filled, so that an account's session is shared under the
        // account's name and not under `localName_`.
        const std::optional<Technician> made = sessionTechnician(session, now);
        if (made) sharing_.made(key(session), *made, sessionLength);
    }
    return {Result::SignedIn, session};
}

std::optional<Technician> SignIn::technician(const QByteArray& cookieHeader, TimePoint now) const {
    const std::optional<QByteArray> token = carried(cookieHeader);
    if (!token) return std::nullopt;
    return sessionTechnician(*token, now);
}

// A session is over at the very instant of its end, as in `expire`. The account's name is looked
// up on each call, so a changed name shows at once, and a login without an account gives nothing.
std::optional<Technician> SignIn::sessionTechnician(const QByteArray& token, TimePoint now) const {
    const auto found = sessions_.find(token);
    if (found == sessions_.end() || found->second.end <= now) return std::nullopt;
    const QString& login = found->second.login;
    if (login.isEmpty()) return Technician{token, login, found->second.localName};
    for (const Account& account : accounts_) {
        if (account.login == login) return Technician{token, login, account.name};
    }
    return std::nullopt;
}

bool SignIn::signedInAnywhere(const QByteArray& cookieHeader, TimePoint now) const {
    if (signedIn(cookieHeader, now)) return true;
    const std::optional<QByteArray> token = carried(cookieHeader);
    if (!token || !sharing_.mirrored) return false;
    const std::optional<QString> login = sharing_.mirrored(key(*token));
    // A login that is present but empty is the local account and passes; a missing one means no
    // mirrored session.
    return login && knownLogin(*login);
}

bool SignIn::knownLogin(const QString& login) const {
    return login.isEmpty() || std::any_of(accounts_.begin(), accounts_.end(),
                                          [&](const Account& a) { return a.login == login; });
}

void SignIn::signOut(const QByteArray& cookieHeader) {
    const std::optional<QByteArray> token = carried(cookieHeader);
    if (!token) return;
    // Another instance may hold the session though this one never saw it.
    if (sharing_.ended) sharing_.ended(key(*token));
    // Without this check the listener would be told of a session that was not held here.
    if (sessions_.contains(*token)) end({*token});
}

void SignIn::adopt(const QByteArray& session, const QString& login, const QString& name,
                   TimePoint end) {
    if (!knownLogin(login)) return;
    // A session already held is overwritten and needs no room.
    if (!sessions_.contains(session) && sessions_.size() >= maxSessions) {
        // `this->` is needed because the parameter `end` hides the method.
        this->end({sessions_.begin()->first});
    }
    sessions_[session] = {login, name, end, true};
}

// Only the hash arrives, while the map is ordered by token, so held sessions are hashed one after
// another until one fits. `sharing_.ended` is not called, or the end would be announced again.
void SignIn::endShared(const QByteArray& sharedKey) {
    const auto found = std::find_if(sessions_.begin(), sessions_.end(), [&](const auto& session) {
        return key(session.first) == sharedKey;
    });
    if (found != sessions_.end()) end({found->first});
}

// Sessions made here stay whatever `live` would say; it is asked only about adopted ones, by their
// hashed key.
void SignIn::endAdoptedUnless(const std::function<bool(const QByteArray& key)>& live) {
    std::vector<QByteArray> gone;
    for (const auto& [token, session] : sessions_) {
        if (session.adopted && !live(key(token))) gone.push_back(token);
    }
    end(std::move(gone));
}

// The sharing callbacks are not told, since the stored copy expires with the session.
void SignIn::expire(TimePoint now) {
    std::vector<QByteArray> over;
    for (const auto& [token, session] : sessions_) {
        if (session.end <= now) over.push_back(token);
    }
    end(std::move(over));
}

// The listener runs after the erasing, so if it asks about these sessions they are already gone.
// It is not called for an empty list.
void SignIn::end(std::vector<QByteArray> sessions) {
    if (sessions.empty()) return;
    for (const QByteArray& session : sessions) sessions_.erase(session);
    if (ended_) ended_(sessions);
}

}  // namespace vornik::service
