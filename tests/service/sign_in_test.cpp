// The sign-in's sessions over time, which the service tests cannot wait twelve hours for.
#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include <QByteArray>

#include <gtest/gtest.h>

#include "server/password_hash.h"
#include "server/sign_in.h"

namespace vornik::service {
namespace {

using namespace std::chrono_literals;

// Each test gets its own SignIn with the single account ann. Time is passed into calls such as
// attempt, technician and expire, so a test moves on twelve hours by adding to start_ instead of
// waiting.
class SignInTest : public ::testing::Test {
  protected:
    // The callback appends to ended_ instead of replacing it, so a test that compares the whole
    // vector also proves that no other session was reported as ended.
    void SetUp() override {
        signIn_.onEnded([this](const std::vector<QByteArray>& sessions) {
            ended_.insert(ended_.end(), sessions.begin(), sessions.end());
        });
        signIn_.setAccounts({ann_});
    }

    // EXPECT is used because gtest's ASSERT macros need a function returning void. After a failed
    // sign-in the test therefore goes on with whatever session the attempt holds.
    QByteArray signedIn(const QString& login, const QByteArray& password) {
        const SignIn::Attempt attempt = signIn_.attempt(login, password, from_, start_);
        EXPECT_EQ(attempt.result, SignIn::Result::SignedIn);
        return attempt.session;
    }
    // Another cookie comes first, so the session is found only if the header is split into its
    // pairs and searched by name.
    static QByteArray cookie(const QByteArray& session) {
        return "other=1; " + QByteArray(SignIn::cookieName) + "=" + session;
    }

    Account ann_{"ann", "Ann Weller", hashPassword("ann's password")};
    // The nullopt leaves the local account, whose login is empty, without a secret, so nobody can
    // sign in to it here. Tests that need it build their own SignIn.
    SignIn signIn_{std::nullopt, true, QStringLiteral("Technician")};
    QHostAddress from_{QStringLiteral("192.0.2.7")};
    SignIn::TimePoint start_{};
    std::vector<QByteArray> ended_;
};

TEST_F(SignInTest, ASessionSpeaksForItsAccountForTwelveHours) {
    const QByteArray session = signedIn("ann", "ann's password");
    const std::optional<Technician> ann = signIn_.technician(cookie(session), start_ + 12h - 1s);
    ASSERT_TRUE(ann.has_value());
    EXPECT_EQ(ann->login, "ann");
    EXPECT_EQ(ann->name, "Ann Weller");
    // The end is exclusive: one second before twelve hours the session still speaks, at exactly
    // twelve hours it does not.
    EXPECT_FALSE(signIn_.technician(cookie(session), start_ + 12h).has_value());
    // The refused lookup above must not have reported the end. That is left to expire, which
    // follows the same boundary: nothing at 12h - 1s, the session at 12h.
    signIn_.expire(start_ + 12h - 1s);
    EXPECT_TRUE(ended_.empty());
    signIn_.expire(start_ + 12h);
    EXPECT_EQ(ended_, std::vector<QByteArray>{session});
}

TEST_F(SignInTest, EndsTheSessionsOfARemovedAccountOnly) {
    const Account bob{"bob", "Bob Stone", hashPassword("bob's password")};
    signIn_.setAccounts({ann_, bob});
    const QByteArray annSession = signedIn("ann", "ann's password");
    const QByteArray bobSession = signedIn("bob", "bob's password");
    // The list replaces the former one as a whole, so leaving ann out is what removes her. Bob is
    // in both lists and keeps his session.
    signIn_.setAccounts({bob});
    EXPECT_EQ(ended_, std::vector<QByteArray>{annSession});
    EXPECT_FALSE(signIn_.technician(cookie(annSession), start_).has_value());
    EXPECT_TRUE(signIn_.technician(cookie(bobSession), start_).has_value());
}

TEST_F(SignInTest, ARenamedAccountIsShownByItsNewName) {
    const QByteArray session = signedIn("ann", "ann's password");
    // Login and hash stay the same and only the name differs. The session survives and the name is
    // read from the current accounts, not remembered from the sign-in.
    signIn_.setAccounts({{"ann", "Ann Stone", ann_.hash}});
    EXPECT_TRUE(ended_.empty());
    EXPECT_EQ(signIn_.technician(cookie(session), start_)->name, "Ann Stone");
}

TEST_F(SignInTest, SignOutEndsThatSessionAlone) {
    const QByteArray first = signedIn("ann", "ann's password");
    const QByteArray second = signedIn("ann", "ann's password");
    signIn_.signOut(cookie(first));
    EXPECT_EQ(ended_, std::vector<QByteArray>{first});
    EXPECT_FALSE(signIn_.technician(cookie(first), start_).has_value());
    EXPECT_TRUE(signIn_.technician(cookie(second), start_).has_value());
}

TEST_F(SignInTest, RefusesWrongPasswordsUnknownLoginsAndTheLocalAccountWithoutASecret) {
    // In turn: a password one character short, an empty password, a good password under an unknown
    // login, and the local account, where an empty password must not match the missing secret.
    const struct {
        const char* login;
        const char* password;
    } rows[] = {
        {"ann", "ann's passwor"},
        {"ann", ""},
        {"nobody", "ann's password"},
        {"", ""},
    };
    SignIn::TimePoint now = start_;
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.login) + " / " + row.password);
        // Hours apart, so that no row is merely slowed.
        now += 2h;
        EXPECT_EQ(signIn_.attempt(row.login, row.password, from_, now).result,
                  SignIn::Result::Wrong);
    }
}

// What other instances are told: sessions made and ended here, under a hash of their secret.
// They expire there by themselves.
TEST_F(SignInTest, SharesTheSessionsMadeAndEndedHereUnderAHashOfTheirSecret) {
    struct Made {
        QByteArray key;
        QString name;
        std::chrono::milliseconds left;
    };
    std::vector<Made> made;
    std::vector<QByteArray> shared;
    // The three callbacks are, in order, for a session made, for a session ended, and for looking
    // up by key a session held elsewhere. A test leaves empty those it does not need.
    signIn_.share(
        {[&](const QByteArray& key, const Technician& technician, std::chrono::milliseconds left) {
             made.push_back({key, technician.name, left});
         },
         [&](const QByteArray& key) { shared.push_back(key); },
         {}});
    const QByteArray first = signedIn("ann", "ann's password");
    const QByteArray second = signedIn("ann", "ann's password");
    ASSERT_EQ(made.size(), 2U);
    EXPECT_EQ(made[0].key, SignIn::key(first));
    EXPECT_FALSE(made[0].key.contains(first));
    EXPECT_EQ(made[1].key, SignIn::key(second));
    // Both sessions belong to the same account and start at the same moment, so the keys differ
    // only because the sessions do.
    EXPECT_NE(made[0].key, made[1].key);
    EXPECT_EQ(made[0].name, "Ann Weller");
    EXPECT_EQ(made[0].left, 12h);

    signIn_.signOut(cookie(first));
    EXPECT_EQ(shared, std::vector<QByteArray>{SignIn::key(first)});
    // A session this instance never saw may be held by another.
    signIn_.signOut(cookie("unknown"));
    EXPECT_EQ(shared.back(), SignIn::key("unknown"));
    // Cleared so that the last check sees only what expire shares. It ends the second session
    // here, yet publishes nothing.
    shared.clear();
    signIn_.expire(start_ + 12h);
    EXPECT_EQ(ended_.back(), second);
    EXPECT_TRUE(shared.empty());
}

// A session dropped to make room for a new one ends at the other instances too.
TEST_F(SignInTest, SharesTheEndOfASessionDroppedToMakeRoom) {
    const QByteArray secret = "front desk's secret";
    SignIn frontDesk(secret, false, QStringLiteral("Front Desk"));
    std::vector<QByteArray> shared;
    frontDesk.share({{}, [&](const QByteArray& key) { shared.push_back(key); }, {}});
    std::vector<QByteArray> made;
    // Signs in until the first end is shared. The bound stops the loop after 1001 sign-ins if
    // nothing is ever dropped, which is enough to overflow a limit of up to 1000 sessions.
    while (shared.empty() && made.size() <= 1000) {
        made.push_back(frontDesk.attempt({}, secret, from_, start_).session);
    }
    ASSERT_EQ(shared.size(), 1U);
    // Looks for the session that no longer speaks, without assuming which one is dropped. All were
    // made at start_ and are asked about at start_, so none can be missing through expiry.
    const auto dropped = std::find_if(made.begin(), made.end(), [&](const QByteArray& session) {
        return !frontDesk.signedIn(cookie(session), start_);
    });
    ASSERT_NE(dropped, made.end());
    EXPECT_EQ(shared.front(), SignIn::key(*dropped));
}

TEST_F(SignInTest, SharesTheEndOfTheSessionsOfARemovedAccount) {
    std::vector<QByteArray> shared;
    signIn_.share({{}, [&](const QByteArray& key) { shared.push_back(key); }, {}});
    const QByteArray session = signedIn("ann", "ann's password");
    signIn_.setAccounts({});
    EXPECT_EQ(shared, std::vector<QByteArray>{SignIn::key(session)});
}

// A session taken up from another instance speaks for an account of this one, until its
// end or until that instance ends it.
TEST_F(SignInTest, AdoptsASessionMadeElsewhereForAnAccountItKnows) {
    // For ann the name of the account here wins over the stored one. The empty login keeps its
    // stored name, "Front Desk", although this instance calls its own local account "Technician".
    const struct {
        const char* login;
        const char* storedName;
        const char* shownName;  // empty when refused
    } rows[] = {
        {"ann", "Old Name", "Ann Weller"},
        {"", "Front Desk", "Front Desk"},
        {"nobody", "Nobody", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.login);
        const QByteArray session = QByteArray("elsewhere-") + row.login;
        signIn_.adopt(session, row.login, row.storedName, start_ + 1h);
        const std::optional<Technician> technician = signIn_.technician(cookie(session), start_);
        if (*row.shownName == '\0') {
            EXPECT_FALSE(technician.has_value());
            continue;
        }
        ASSERT_TRUE(technician.has_value());
        EXPECT_EQ(technician->name, row.shownName);
        EXPECT_FALSE(signIn_.technician(cookie(session), start_ + 1h).has_value());
    }
}

// A page lets through a session that another instance made, known here by its key only, when
// its login is an account here too.
TEST_F(SignInTest, LetsPagesThroughForASessionMirroredFromElsewhere) {
    const std::map<QByteArray, QString> mirrored = {{SignIn::key("ann's"), "ann"},
                                                    {SignIn::key("front desk's"), ""},
                                                    {SignIn::key("nobody's"), "nobody"}};
    // The lookup gives the login behind a key. An empty login is a valid answer, the local
    // account, so a key that is not found has to be nullopt.
    signIn_.share({{}, {}, [&](const QByteArray& key) -> std::optional<QString> {
                       const auto found = mirrored.find(key);
                       if (found == mirrored.end()) return std::nullopt;
                       return found->second;
                   }});
    const QByteArray local = signedIn("ann", "ann's password");
    // "nobody's" is mirrored but its login has no account here, while "unknown" is not mirrored at
    // all. The local session is missing from the mirror and passes because it is held here.
    const struct {
        QByteArray session;
        bool letThrough;
    } rows[] = {
        {"ann's", true},    {"front desk's", true}, {"nobody's", false},
        {"unknown", false}, {local, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.session.toStdString());
        // Asked before signedIn on purpose: letting a page through must not adopt the session, or
        // the next check would find "ann's" held here.
        EXPECT_EQ(signIn_.signedInAnywhere(cookie(row.session), start_), row.letThrough);
        // A socket is let in only by a session held here.
        EXPECT_EQ(signIn_.signedIn(cookie(row.session), start_), row.session == local);
    }
}

// An end published while this instance could not hear shows as a session gone from the shared
// store; a session made here is this instance's own word.
TEST_F(SignInTest, EndsTheAdoptedSessionsThatAreNoLongerShared) {
    signIn_.adopt("still shared", "ann", "Ann Weller", start_ + 1h);
    signIn_.adopt("ended elsewhere", "ann", "Ann Weller", start_ + 1h);
    const QByteArray own = signedIn("ann", "ann's password");
    // The predicate answers false for the key of the own session too, so that one survives because
    // it was made here, not because it was found shared.
    signIn_.endAdoptedUnless(
        [](const QByteArray& key) { return key == SignIn::key("still shared"); });
    EXPECT_EQ(ended_, std::vector<QByteArray>{"ended elsewhere"});
    EXPECT_TRUE(signIn_.signedIn(cookie("still shared"), start_));
    EXPECT_TRUE(signIn_.signedIn(cookie(own), start_));
}

TEST_F(SignInTest, EndsHereASessionEndedElsewhereWithoutSharingItAgain) {
    std::vector<QByteArray> shared;
    signIn_.share({{}, [&](const QByteArray& key) { shared.push_back(key); }, {}});
    signIn_.adopt("elsewhere", "ann", "Ann Weller", start_ + 1h);
    // The end arrives as a key, the only form that is shared, while ended_ receives the session
    // itself. Sharing it again would make instances repeat each other's announcements.
    signIn_.endShared(SignIn::key("elsewhere"));
    EXPECT_EQ(ended_, std::vector<QByteArray>{"elsewhere"});
    EXPECT_FALSE(signIn_.technician(cookie("elsewhere"), start_).has_value());
    EXPECT_TRUE(shared.empty());
}

}  // namespace
}  // namespace vornik::service
