#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QHostAddress>
#include <QString>

#include "rules/attempt_limiter.h"
#include "server/accounts.h"

namespace vornik::service {

// Who a session speaks for: the name customers are shown is the account's, never one a page
// sent.
struct Technician {
    QByteArray session;
    QString login;  // empty for the local account
    QString name;
};

// The technicians' sign-in: a login and password checked against the accounts, or a secret
// for the local account, exchanged for a session that a cookie carries and that ends after
// twelve hours, at sign-out, or when its account goes. Without a secret or accounts of its own,
// one secret is made that signs the local account in once, through the printed link.
class SignIn {
  public:
    using TimePoint = std::chrono::steady_clock::time_point;
    // Told the sessions that just ended, so that their consoles close.
    using Ended = std::function<void(const std::vector<QByteArray>& sessions)>;

    // `localName`: what customers are shown for the local account.
    SignIn(std::optional<QByteArray> secret, bool withAccounts, QString localName);

    // The made secret, for the one-time link; empty when there is none.
    const QByteArray& oneTimeSecret() const { return oneTime_; }

    void onEnded(Ended ended) { ended_ = std::move(ended); }

    // Where the sessions are shared with other instances, under a key that is a hash of the
    // session's secret: told each session made here and each one a technician or the accounts
    // ended here, so that it ends everywhere. Not told of sessions that expire, nor of those
    // ended elsewhere.
    struct Sharing {
        std::function<void(const QByteArray& key, const Technician& technician,
                           std::chrono::milliseconds left)>
            made;
        std::function<void(const QByteArray& key)> ended;
        // The login of a live session under the key that another instance made, as this one
        // last heard; nothing when it knows of none.
        std::function<std::optional<QString>(const QByteArray& key)> mirrored;
    };
    void share(Sharing sharing) { sharing_ = std::move(sharing); }
    static QByteArray key(const QByteArray& session);
    // The session a Cookie header carries, known here or not.
    static std::optional<QByteArray> carried(const QByteArray& cookieHeader);
    // Takes up a session made at another instance, which then holds here until `end`, its
    // sign-out or its account's removal. The login must be an account here, or empty.
    void adopt(const QByteArray& session, const QString& login, const QString& name, TimePoint end);
    // Ends here the session that another instance ended.
    void endShared(const QByteArray& key);
    // After a full reading of the shared sessions: each one taken up from another instance
    // whose key is not `live` any more was ended there while this instance could not hear.
    void endAdoptedUnless(const std::function<bool(const QByteArray& key)>& live);
    // The accounts as they are now; the sessions of accounts that went end.
    void setAccounts(std::vector<Account> accounts);

    enum class Result { SignedIn, Wrong, Limited };
    struct Attempt {
        Result result = Result::Wrong;
        // The new session's cookie value when signed in.
        QByteArray session;
    };
    // An empty login signs in the local account with its secret.
    Attempt attempt(const QString& login, const QByteArray& password, const QHostAddress& from,
                    TimePoint now);

    // The technician of a valid session that a Cookie header carries.
    std::optional<Technician> technician(const QByteArray& cookieHeader, TimePoint now) const;
    bool signedIn(const QByteArray& cookieHeader, TimePoint now) const {
        return technician(cookieHeader, now).has_value();
    }
    // For pages, which must answer at once: a session here, or one that another instance made
    // and this one mirrors, whose login is an account here too. A console socket is not let in
    // by a mirrored session; it asks the shared store, which has the last word.
    bool signedInAnywhere(const QByteArray& cookieHeader, TimePoint now) const;
    // Ends the session the header carries, if any.
    void signOut(const QByteArray& cookieHeader);
    // Ends the sessions whose twelve hours are over.
    void expire(TimePoint now);

    static constexpr const char* cookieName = "vornik-session";

  private:
    struct Session {
        QString login;
        // What customers are shown for the local account, as the instance that made the
        // session was told; an account's name is read from the accounts.
        QString localName;
        TimePoint end;
        // Taken up from another instance, which has the last word on its end.
        bool adopted = false;
    };
    std::optional<Technician> sessionTechnician(const QByteArray& session, TimePoint now) const;
    bool passwordRight(const QString& login, const QByteArray& password);
    // An account here, or the local account.
    bool knownLogin(const QString& login) const;
    void end(std::vector<QByteArray> sessions);

    QByteArray secret_;
    QByteArray oneTime_;
    QString localName_;
    std::vector<Account> accounts_;
    // Checked against when the login is unknown, so that the time taken does not tell.
    QByteArray unknownLoginHash_;
    AttemptLimiter attempts_;
    std::map<QByteArray, Session> sessions_;
    Ended ended_;
    Sharing sharing_;
};

}  // namespace vornik::service
