// Service instances that share one Redis, a redis-server of the test's own.
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <signal.h>

#include <QElapsedTimer>

#include "support/bound_client.h"
#include "support/captured_output.h"
#include "support/child_process.h"
#include "support/redis_server.h"
#include "support/service_fixture.h"
#include "support/tcp_relay.h"

#include "server/instance_bus.h"
#include "server/shared_sessions.h"
#include "server/sign_in.h"

namespace vornik::service {
namespace {

// Every envelope the instances send each other, as a redis-cli subscribed to all their channels
// hears them.
class Envelopes {
  public:
    struct Heard {
        QByteArray channel;
        QJsonObject envelope;
    };

    explicit Envelopes(const test::RedisServer& redis)
        : log_(test::makeLog("envelopes")),
          client_(test::spawnChild({"redis-cli", "-h", "127.0.0.1", "-p",
                                    std::to_string(redis.port()), "PSUBSCRIBE",
                                    "vornik:instance:*"},
                                   test::currentEnvironment(), {log_.get(), log_.get()})),
          redis_(redis) {}

    bool listening() const {
        return QTest::qWaitFor(
            [&] { return redis_.command({"PUBSUB", "NUMPAT"}).starts_with("1"); }, timeoutMs);
    }

    // Without a terminal, redis-cli prints each part of a message on a line of its own.
    std::vector<Heard> heard() const {
        std::vector<std::string> lines;
        std::istringstream read(test::readLog(log_));
        for (std::string line; std::getline(read, line);) lines.push_back(line);
        std::vector<Heard> all;
        for (std::size_t i = 0; i + 3 < lines.size(); ++i) {
            if (lines[i] != "pmessage") continue;
            all.push_back({QByteArray::fromStdString(lines[i + 2]),
                           QJsonDocument::fromJson(QByteArray::fromStdString(lines[i + 3]))
                               .object()});
            i += 3;
        }
        return all;
    }

    // The first envelope heard that `wanted` accepts; empty when none comes.
    Heard first(const std::function<bool(const Heard&)>& wanted) const {
        Heard found;
        static_cast<void>(QTest::qWaitFor(
            [&] {
                for (const Heard& h : heard()) {
                    if (wanted(h)) {
                        found = h;
                        return true;
                    }
                }
                return false;
            },
            timeoutMs));
        return found;
    }

  private:
    test::UniqueFd log_;
    test::ChildProcess client_;
    const test::RedisServer& redis_;
};

class SharedServiceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (test::findProgram("redis-server").empty())
            GTEST_SKIP() << "redis-server is not installed";
        redis_ = std::make_unique<test::RedisServer>();
        for (auto& instance : instances_) {
            instance = std::make_unique<ServiceProcess>(
                60, QStringList{"--redis", QString::fromStdString(redis_->url())});
            ASSERT_TRUE(instance->running());
            ASSERT_TRUE(linked(*instance));
        }
    }

    // Pages are refused until an instance has reached Redis.
    static bool linked(ServiceProcess& instance) {
        return QTest::qWaitFor(
            [&] {
                return instance.fetch(instance.http("/health"))->readAll() ==
                       R"({"state":"serving","redis":"up"})";
            },
            timeoutMs);
    }

    QString numberFrom(ServiceProcess& instance) {
        Client page(instance.origin());
        if (!page.open(instance.ws("/ws/customer"))) return {};
        return page.next("visit").value(u"code").toString();
    }

    QByteArray holder(const QString& code) {
        return QByteArray::fromStdString(
                   redis_->command({"GET", "vornik:visit:" + code.toStdString()}))
            .trimmed();
    }

    // A visit whose customer page is on the first instance, under control, its helper on the
    // second and its console on the third unless told otherwise.
    struct Spread {
        std::unique_ptr<Client> customer;
        std::unique_ptr<Client> helper;
        std::unique_ptr<Client> console;
        QString code;
    };
    // A visit whose customer page is on the first instance, with a helper on another that
    // typed its number.
    void helperJoins(Spread& visit, int helperAt) {
        ServiceProcess& owner = *instances_[0];
        visit.customer = std::make_unique<Client>(owner.origin());
        ASSERT_TRUE(visit.customer->open(owner.ws("/ws/customer")));
        visit.code = visit.customer->next("visit").value(u"code").toString();
        visit.customer->send({{"type", "screen"}, {"width", 1920}, {"height", 1080}});
        visit.customer->send({{"type", "name"}, {"name", "Ann"}});

        visit.helper = std::make_unique<Client>();
        ASSERT_TRUE(visit.helper->open(instances_[helperAt]->ws("/ws/helper")));
        visit.helper->send({{"type", "hello"}, {"platform", "linux"}, {"version", "0.1.0"}});
        ASSERT_EQ(visit.helper->next().value(u"type"), "need-code");
        visit.helper->send({{"type", "code"}, {"code", visit.code}});
        ASSERT_FALSE(visit.customer->next(stateIs("helper")).isEmpty());
    }

    // That visit under control, its console on a third instance.
    void control(Spread& visit, int helperAt = 1, int consoleAt = 2) {
        ASSERT_NO_FATAL_FAILURE(helperJoins(visit, helperAt));
        ServiceProcess& consoleSide = *instances_[consoleAt];
        visit.console = std::make_unique<Client>(consoleSide.origin());
        ASSERT_TRUE(visit.console->open(consoleSide.ws("/ws/tech"), consoleSide.cookie()));
        visit.console->send({{"type", "request"}, {"code", visit.code}});
        const QJsonObject offered = visit.helper->next("offer");
        ASSERT_EQ(offered.value(u"code"), visit.code);
        EXPECT_EQ(offered.value(u"customer"), "Ann");
        visit.helper->send({{"type", "bind"}});
        ASSERT_EQ(visit.helper->next("bound").value(u"screen"),
                  (QJsonObject{{"width", 1920}, {"height", 1080}}));
        ASSERT_EQ(visit.console->next("session").value(u"state"), "asking");
        ASSERT_EQ(visit.console->next("session").value(u"state"), "control");
        EXPECT_FALSE(visit.customer->next(stateIs("control")).isEmpty());
    }

    static std::function<bool(const QJsonObject&)> stateIs(const char* state) {
        return [state](const QJsonObject& m) {
            return m.value(u"type") == "state" && m.value(u"state") == QLatin1String(state);
        };
    }

    // Input from the console reaches the helper.
    static bool inputArrives(Spread& visit, double x) {
        const QJsonObject event{{"t", "move"}, {"x", x}, {"y", 0.5}};
        visit.console->send({{"type", "input"}, {"e", event}});
        return visit.helper->next("input").value(u"e") == event;
    }

    void signOut(ServiceProcess& at, const QByteArray& cookie) {
        at.fetch(at.http("/sign-out"), QSslConfiguration::defaultConfiguration(), cookie, "");
    }

    // A console socket at `at` is admitted when it hears its first message and stays open.
    static bool consoleAdmitted(ServiceProcess& at, const QByteArray& cookie) {
        Client console(at.origin());
        if (!console.open(at.ws("/ws/tech"), cookie)) return false;
        return !console.next().isEmpty() && !console.closed();
    }

    static bool consoleRefused(ServiceProcess& at, const QByteArray& cookie) {
        Client console(at.origin());
        console.open(at.ws("/ws/tech"), cookie);
        return console.waitClosed() && console.unread() == 0;
    }

    // Another instance of the same Redis, which admits two helpers from one address.
    std::unique_ptr<ServiceProcess> cappedInstance() {
        return std::make_unique<ServiceProcess>(
            60, QStringList{"--redis", QString::fromStdString(redis_->url()),
                            "--helpers-per-address", "2"});
    }

    // A helper from one address that said hello at `at`, when it is asked for a number; null
    // when it is closed instead.
    static std::unique_ptr<BoundClient> admittedHelper(ServiceProcess& at) {
        auto helper = std::make_unique<BoundClient>(QHostAddress("127.0.0.3"));
        helper->open(at.ws("/ws/helper"));
        helper->send({{"type", "hello"}, {"platform", "linux"}, {"version", "0.1.0"}});
        const bool answered =
            QTest::qWaitFor([&] { return helper->unread() > 0 || helper->closed(); }, timeoutMs);
        const bool admitted =
            answered && helper->unread() > 0 && helper->next().value(u"type") == "need-code";
        if (!admitted) return nullptr;
        return helper;
    }

    // Whether `/tech` at `at` serves the console's page to the cookie, or sends it to sign in.
    static bool servesConsolePage(ServiceProcess& at, const QByteArray& cookie) {
        const std::unique_ptr<QNetworkReply> reply =
            at.fetch(at.http("/tech"), QSslConfiguration::defaultConfiguration(), cookie);
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200 &&
               reply->readAll().contains("tech.js");
    }

    void killInstance(int i) { ::kill(static_cast<pid_t>(instances_[i]->pid()), SIGKILL); }

    std::unique_ptr<test::RedisServer> redis_;
    std::unique_ptr<ServiceProcess> instances_[3];
};

TEST_F(SharedServiceTest, CarriesAVisitWhoseSocketsAreOnThreeInstances) {
    Spread visit;
    ASSERT_NO_FATAL_FAILURE(control(visit));
    EXPECT_TRUE(inputArrives(visit, 0.25));
    EXPECT_TRUE(inputArrives(visit, 0.75));
    visit.console->send({{"type", "stop"}});
    EXPECT_EQ(visit.helper->next("unbound").value(u"reason"), "tech-stopped");
    EXPECT_FALSE(visit.customer->next(stateIs("ended")).isEmpty());
}

// A console that its own instance closes, its technician signed out there, leaves the visit
// on the owner as one whose connection dropped.
TEST_F(SharedServiceTest, EndsControlWhenTheConsolesInstanceClosesIt) {
    Spread visit;
    ASSERT_NO_FATAL_FAILURE(control(visit));
    ServiceProcess& consoleSide = *instances_[2];
    consoleSide.fetch(consoleSide.http("/sign-out"), QSslConfiguration::defaultConfiguration(),
                      consoleSide.cookie(), "");
    EXPECT_TRUE(visit.console->waitClosed());
    EXPECT_EQ(visit.helper->next("unbound").value(u"reason"), "tech-left");
}

// A session is good at every instance until its technician signs out at any of them, even one
// that never saw it; a cookie that no instance made is good nowhere.
TEST_F(SharedServiceTest, AdmitsAConsoleAtAnyInstanceWhileItsSessionHolds) {
    const QByteArray forged = QByteArray(SignIn::cookieName) + "=" + QByteArray(43, 'A');
    struct Case {
        const char* name;
        // The cookie, signed out or not, and the instance its console socket goes to.
        std::function<std::pair<QByteArray, int>()> prepare;
        bool admitted;
    };
    const std::vector<Case> cases = {
        {"made at one, used at another",
         [&] {
             return std::pair{instances_[0]->cookie(), 1};
         },
         true},
        {"signed out where it was made",
         [&] {
             const QByteArray cookie = instances_[0]->cookie();
             signOut(*instances_[0], cookie);
             return std::pair{cookie, 1};
         },
         false},
        {"signed out at an instance that never saw it",
         [&] {
             const QByteArray cookie = instances_[1]->cookie();
             signOut(*instances_[2], cookie);
             return std::pair{cookie, 1};
         },
         false},
        {"forged",
         [&] {
             return std::pair{forged, 2};
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [cookie, at] = c.prepare();
        ServiceProcess& instance = *instances_[static_cast<std::size_t>(at)];
        if (c.admitted) {
            EXPECT_TRUE(consoleAdmitted(instance, cookie));
        } else {
            EXPECT_TRUE(consoleRefused(instance, cookie));
        }
    }
}

// The console's page, which must answer at once, goes by what its instance mirrors of the
// sessions: it serves a session made at another instance until it is signed out anywhere.
TEST_F(SharedServiceTest, ServesTheConsolePageAtAnyInstanceWhileItsSessionHolds) {
    const QByteArray forged = QByteArray(SignIn::cookieName) + "=" + QByteArray(43, 'A');
    const QByteArray cookie = instances_[0]->cookie();
    // Heard at the others as soon as it was stored.
    for (const std::size_t at : {1U, 2U}) {
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return servesConsolePage(*instances_[at], cookie); }, timeoutMs));
    }
    EXPECT_FALSE(servesConsolePage(*instances_[1], forged));
    EXPECT_FALSE(servesConsolePage(*instances_[1], {}));

    signOut(*instances_[2], cookie);
    for (auto& instance : instances_) {
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return !servesConsolePage(*instance, cookie); }, timeoutMs));
    }
}

// An instance whose link came up reads the sessions that were stored before.
TEST_F(SharedServiceTest, ServesTheConsolePageAtAnInstanceThatStartedAfterTheSignIn) {
    const QByteArray cookie = instances_[0]->cookie();
    ServiceProcess later(60, {"--redis", QString::fromStdString(redis_->url())});
    ASSERT_TRUE(later.running());
    ASSERT_TRUE(linked(later));
    EXPECT_TRUE(QTest::qWaitFor([&] { return servesConsolePage(later, cookie); }, timeoutMs));
}

// A sign-out holds at once where it was made, and everywhere once Redis can be told again.
TEST_F(SharedServiceTest, EndsEverywhereASessionSignedOutWhileRedisWasAway) {
    const QByteArray cookie = instances_[0]->cookie();
    ASSERT_TRUE(consoleAdmitted(*instances_[1], cookie));
    ASSERT_TRUE(servesConsolePage(*instances_[1], cookie));
    redis_->stop();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return instances_[0]->fetch(instances_[0]->http("/health"))->readAll().contains("down");
        },
        timeoutMs));
    signOut(*instances_[0], cookie);
    EXPECT_FALSE(servesConsolePage(*instances_[0], cookie));
    EXPECT_TRUE(consoleRefused(*instances_[0], cookie));

    ASSERT_NO_THROW(redis_->start());
    for (auto& instance : instances_) ASSERT_TRUE(linked(*instance));
    // The page goes as soon as the session ends at an instance; the socket then asks Redis.
    for (auto& instance : instances_) {
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return !servesConsolePage(*instance, cookie); }, timeoutMs));
        EXPECT_TRUE(consoleRefused(*instance, cookie));
    }
}

// An instance that lost its own link to Redis, which the others still reach, ends a session
// signed out there at once, and everywhere once it can tell Redis: until then Redis still
// holds it for the others.
TEST_F(SharedServiceTest, EndsEverywhereASessionSignedOutWhileItsInstanceHadNoLink) {
    test::TcpRelay link(static_cast<quint16>(redis_->port()));
    ASSERT_TRUE(link.listen());
    ServiceProcess cutOff(
        60, {"--redis", QStringLiteral("redis://127.0.0.1:") + QString::number(link.port())});
    ASSERT_TRUE(cutOff.running());
    ASSERT_TRUE(linked(cutOff));
    const QByteArray cookie = cutOff.cookie();
    const std::string stored =
        SharedSessions::redisKey(SignIn::key(*SignIn::carried(cookie))).toStdString();
    // The sign-in answers before its session has crossed the relay to Redis.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return redis_->command({"EXISTS", stored}) == "1\n"; }, timeoutMs));
    ASSERT_TRUE(consoleAdmitted(*instances_[1], cookie));
    link.cut();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return cutOff.fetch(cutOff.http("/health"))->readAll().contains("down"); },
        timeoutMs));
    signOut(cutOff, cookie);
    EXPECT_FALSE(servesConsolePage(cutOff, cookie));
    EXPECT_TRUE(consoleAdmitted(*instances_[2], cookie));

    ASSERT_TRUE(link.mend());
    ASSERT_TRUE(linked(cutOff));
    // The page goes as soon as the session ends at an instance; the socket then asks Redis.
    for (auto& instance : instances_) {
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return !servesConsolePage(*instance, cookie); }, timeoutMs));
        EXPECT_TRUE(consoleRefused(*instance, cookie));
    }
    EXPECT_EQ(redis_->command({"EXISTS", stored}), "0\n");
}

TEST_F(SharedServiceTest, ClosesAConsoleAtAnotherInstanceWhenItsTechnicianSignsOut) {
    const QByteArray cookie = instances_[0]->cookie();
    Client console(instances_[1]->origin());
    ASSERT_TRUE(console.open(instances_[1]->ws("/ws/tech"), cookie));
    ASSERT_FALSE(console.next().isEmpty());
    signOut(*instances_[0], cookie);
    EXPECT_TRUE(console.waitClosed());
}

// Without an answer from Redis a session made elsewhere cannot be checked, so it is refused.
TEST_F(SharedServiceTest, RefusesAConsoleSignedInElsewhereWhileRedisIsAway) {
    const QByteArray cookie = instances_[0]->cookie();
    redis_->stop();
    EXPECT_TRUE(consoleRefused(*instances_[1], cookie));
    EXPECT_TRUE(consoleAdmitted(*instances_[0], cookie));
}

// Helpers from one address spread over the instances are held to the cap of one; a place is
// given back when its helper leaves, and when its instance dies.
TEST_F(SharedServiceTest, HoldsHelpersFromOneAddressOnEveryInstanceToOneCap) {
    std::unique_ptr<ServiceProcess> capped[3];
    for (auto& instance : capped) {
        instance = cappedInstance();
        ASSERT_TRUE(instance->running());
        ASSERT_TRUE(linked(*instance));
    }
    std::vector<std::unique_ptr<BoundClient>> kept;
    const auto admittedAt = [&](int i) {
        std::unique_ptr<BoundClient> helper = admittedHelper(*capped[i]);
        const bool admitted = helper != nullptr;
        if (admitted) kept.push_back(std::move(helper));
        return admitted;
    };
    ASSERT_TRUE(admittedAt(0));
    ASSERT_TRUE(admittedAt(1));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(admittedAt(i));
    }
    // The first helper leaves; its place comes back once its instance has told Redis.
    kept.front().reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return admittedAt(2); }, timeoutMs));
    EXPECT_FALSE(admittedAt(0));
    // The second helper's instance dies; its place comes back when its liveness expires.
    capped[1]->kill();
    EXPECT_TRUE(QTest::qWaitFor([&] { return admittedAt(0); }, timeoutMs));
}

// A place given back while Redis is out of reach, though it keeps its counts, is free again
// once the link is back: the instance states its counts again rather than lose the give-back.
TEST_F(SharedServiceTest, FreesAPlaceGivenBackWhileRedisWasOutOfReach) {
    std::unique_ptr<ServiceProcess> owner = cappedInstance();
    std::unique_ptr<ServiceProcess> helperSide = cappedInstance();
    for (ServiceProcess* instance : {owner.get(), helperSide.get()}) {
        ASSERT_TRUE(instance->running());
        ASSERT_TRUE(linked(*instance));
    }
    Client page(owner->origin());
    ASSERT_TRUE(page.open(owner->ws("/ws/customer")));
    const QString code = page.next("visit").value(u"code").toString();
    const std::unique_ptr<BoundClient> waiting = admittedHelper(*helperSide);
    const std::unique_ptr<BoundClient> joined = admittedHelper(*helperSide);
    ASSERT_NE(waiting, nullptr);
    ASSERT_NE(joined, nullptr);
    joined->send({{"type", "code"}, {"code", code}});
    ASSERT_FALSE(page.next(stateIs("helper")).isEmpty());
    ASSERT_EQ(admittedHelper(*helperSide), nullptr);

    // Its visit spans two instances, so the helper that joined it is let go while Redis is away.
    redis_->stop(test::RedisServer::Data::Kept);
    EXPECT_TRUE(joined->waitClosed());
    ASSERT_NO_THROW(redis_->start());
    ASSERT_TRUE(linked(*helperSide));
    // The waiting helper keeps its place; the other one is free.
    const std::unique_ptr<BoundClient> again = admittedHelper(*helperSide);
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(admittedHelper(*helperSide), nullptr);
}

// A console on any instance lists every open visit: the ones opened before it joined, and the
// changes of the others as they come.
TEST_F(SharedServiceTest, ListsTheVisitsOfEveryInstanceOnEveryConsole) {
    const auto about = [](const QString& code) {
        return [code](const QJsonObject& m) {
            return m.value(u"visit").toObject().value(u"code") == code || m.value(u"code") == code;
        };
    };
    Client early(instances_[2]->origin());
    ASSERT_TRUE(early.open(instances_[2]->ws("/ws/tech"), instances_[2]->cookie()));
    ASSERT_EQ(early.next("visits").value(u"visits").toArray().size(), 0);

    auto page = std::make_unique<Client>(instances_[0]->origin());
    ASSERT_TRUE(page->open(instances_[0]->ws("/ws/customer")));
    const QString code = page->next("visit").value(u"code").toString();
    // Heard as it opens, before its page says anything.
    EXPECT_EQ(early.next(about(code)).value(u"type"), "visit-changed");

    Client late(instances_[1]->origin());
    ASSERT_TRUE(late.open(instances_[1]->ws("/ws/tech"), instances_[1]->cookie()));
    EXPECT_EQ(late.next(about(code)).value(u"type"), "visit-changed");

    page.reset();
    EXPECT_FALSE(early.next("visit-removed").isEmpty());
    EXPECT_FALSE(late.next("visit-removed").isEmpty());
}

// Where a controlled visit's helper and console are, its customer page being on the first
// instance: on two others, or both on one other.
struct Places {
    const char* name;
    int helper;
    int console;
};

void PrintTo(const Places& places, std::ostream* out) {
    *out << places.name;
}

class SharedServicePlacesTest : public SharedServiceTest,
                                public ::testing::WithParamInterface<Places> {
  protected:
    void control(Spread& visit) {
        SharedServiceTest::control(visit, GetParam().helper, GetParam().console);
    }

    // The helper told to release hears nothing more, though its console goes on sending.
    static void deliversNothingAfterUnbound(Spread& visit) {
        visit.console->send(
            {{"type", "input"}, {"e", QJsonObject{{"t", "move"}, {"x", 0.5}, {"y", 0.5}}}});
        EXPECT_TRUE(visit.helper->waitClosed());
        EXPECT_EQ(visit.helper->unread(), 0U);
    }
};

// Input takes one hop from the console's instance to the helper's, and none over Redis when
// both are on one; the owner hears none of it.
TEST_P(SharedServicePlacesTest, GivesInputUnderControlWithoutTheOwnersHop) {
    Envelopes envelopes(*redis_);
    ASSERT_TRUE(envelopes.listening());
    Spread visit;
    ASSERT_NO_FATAL_FAILURE(control(visit));
    EXPECT_TRUE(inputArrives(visit, 0.25));
    EXPECT_TRUE(inputArrives(visit, 0.75));
    visit.console->send({{"type", "stop"}});
    EXPECT_EQ(visit.helper->next("unbound").value(u"reason"), "tech-stopped");
    // Heard in Redis's order, so every frame is in the log once control's end is.
    ASSERT_FALSE(envelopes
                     .first([](const Envelopes::Heard& h) {
                         return h.envelope.value(u"op") == "withdraw-input";
                     })
                     .envelope.isEmpty());
    const QByteArray owner = InstanceBus::channel(holder(visit.code));
    std::vector<QJsonValue> straight;
    for (const Envelopes::Heard& heard : envelopes.heard()) {
        const QJsonObject& envelope = heard.envelope;
        const QJsonValue type = envelope.value(u"message").toObject().value(u"type");
        EXPECT_FALSE(heard.channel == owner && type == "input");
        if (envelope.value(u"op") == "input") straight.push_back(type);
    }
    const std::size_t frames = GetParam().helper == GetParam().console ? 0 : 2;
    EXPECT_EQ(straight, std::vector<QJsonValue>(frames, QJsonValue("input")));
}

// A dead instance cannot say that its visits are gone, so the consoles' own instances do: to
// a console that heard of the visit as it opened and to one that joined after.
TEST_F(SharedServiceTest, DropsADeadInstancesVisitsFromTheConsolesStillOpen) {
    Client early(instances_[1]->origin());
    ASSERT_TRUE(early.open(instances_[1]->ws("/ws/tech"), instances_[1]->cookie()));
    ASSERT_FALSE(early.next("visits").isEmpty());
    Client page(instances_[0]->origin());
    ASSERT_TRUE(page.open(instances_[0]->ws("/ws/customer")));
    const QString code = page.next("visit").value(u"code").toString();
    ASSERT_EQ(early.next("visit-changed").value(u"visit").toObject().value(u"code"), code);
    Client late(instances_[2]->origin());
    ASSERT_TRUE(late.open(instances_[2]->ws("/ws/tech"), instances_[2]->cookie()));
    ASSERT_EQ(late.next("visit-changed").value(u"visit").toObject().value(u"code"), code);

    killInstance(0);
    EXPECT_EQ(early.next("visit-removed").value(u"code"), code);
    EXPECT_EQ(late.next("visit-removed").value(u"code"), code);
}

// The owner gone, the helper on another instance is told to release, and the console hears.
TEST_P(SharedServicePlacesTest, UnbindsTheHelperWhenItsVisitsOwnerDies) {
    Spread visit;
    ASSERT_NO_FATAL_FAILURE(control(visit));
    killInstance(0);
    EXPECT_EQ(visit.helper->next("unbound").value(u"reason"), "tech-left");
    EXPECT_EQ(visit.console->next("session").value(u"state"), "ended");
    deliversNothingAfterUnbound(visit);
}

// The helper's instance gone, the owner ends control; a visit on the other two goes on, and
// the instance started again takes part at once.
TEST_F(SharedServiceTest, EndsOnlyTheVisitsThatHadASocketOnADeadInstance) {
    Spread spread;
    ASSERT_NO_FATAL_FAILURE(control(spread));
    Spread waiting;
    ASSERT_NO_FATAL_FAILURE(helperJoins(waiting, 2));
    const QString& code = waiting.code;
    Client& helper = *waiting.helper;

    killInstance(1);
    const QJsonObject ended = spread.console->next([](const QJsonObject& m) {
        return m.value(u"type") == "session" && m.value(u"state") == "ended";
    });
    EXPECT_EQ(ended.value(u"reason"), "helper-left");
    EXPECT_FALSE(spread.customer->next(stateIs("ended")).isEmpty());
    Client console(instances_[2]->origin());
    ASSERT_TRUE(console.open(instances_[2]->ws("/ws/tech"), instances_[2]->cookie()));
    console.send({{"type", "request"}, {"code", code}});
    EXPECT_EQ(helper.next("offer").value(u"code"), code);

    instances_[1] = std::make_unique<ServiceProcess>(
        60, QStringList{"--redis", QString::fromStdString(redis_->url())});
    ASSERT_TRUE(instances_[1]->running());
    ASSERT_TRUE(linked(*instances_[1]));
    Spread again;
    ASSERT_NO_FATAL_FAILURE(control(again));
    EXPECT_TRUE(inputArrives(again, 0.5));
}

// Without the bus nothing crosses instances: control ends with the helper released, and all is
// well again once Redis is back.
TEST_P(SharedServicePlacesTest, EndsControlAcrossInstancesWhenRedisGoesAway) {
    Spread visit;
    ASSERT_NO_FATAL_FAILURE(control(visit));
    redis_->stop();
    EXPECT_EQ(visit.helper->next("unbound").value(u"reason"), "tech-left");
    deliversNothingAfterUnbound(visit);
    ASSERT_NO_THROW(redis_->start());
    Spread again;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !numberFrom(*instances_[0]).isEmpty(); }, timeoutMs));
    ASSERT_NO_FATAL_FAILURE(control(again));
    EXPECT_TRUE(inputArrives(again, 0.5));
}

INSTANTIATE_TEST_SUITE_P(Placed, SharedServicePlacesTest,
                         ::testing::Values(Places{"OnTwoOtherInstances", 1, 2},
                                           Places{"OnOneOtherInstance", 1, 1}),
                         [](const ::testing::TestParamInfo<Places>& param) {
                             return std::string(param.param.name);
                         });

// Input that its console's instance sends once control has ended, as one whose route outlived
// it would, reaches no helper: neither the one it was for, nor another helper there that was
// never given control.
TEST_F(SharedServiceTest, DeliversNoInputOnceTheCustomerEndsControl) {
    Envelopes envelopes(*redis_);
    ASSERT_TRUE(envelopes.listening());
    Spread visit;
    ASSERT_NO_FATAL_FAILURE(control(visit));
    ASSERT_TRUE(inputArrives(visit, 0.25));
    const Envelopes::Heard frame = envelopes.first(
        [](const Envelopes::Heard& h) { return h.envelope.value(u"op") == "input"; });
    ASSERT_FALSE(frame.envelope.isEmpty());
    visit.customer->send({{"type", "stop"}});
    EXPECT_EQ(visit.helper->next("unbound").value(u"reason"), "customer-stopped");
    EXPECT_EQ(visit.console->next("session").value(u"state"), "ended");
    visit.console->send(
        {{"type", "input"}, {"e", QJsonObject{{"t", "move"}, {"x", 0.5}, {"y", 0.5}}}});
    // Its instance no longer takes a way of its own: the frame goes to the owner, which drops it.
    const QByteArray owner = InstanceBus::channel(holder(visit.code));
    EXPECT_FALSE(envelopes
                     .first([&](const Envelopes::Heard& h) {
                         return h.channel == owner &&
                                h.envelope.value(u"message").toObject().value(u"type") == "input";
                     })
                     .envelope.isEmpty());
    EXPECT_TRUE(visit.helper->waitClosed());
    EXPECT_EQ(visit.helper->unread(), 0U);

    Spread waiting;
    ASSERT_NO_FATAL_FAILURE(helperJoins(waiting, 1));
    const QString& code = waiting.code;
    Client& helper = *waiting.helper;
    const QJsonObject joined = envelopes
                                   .first([&](const Envelopes::Heard& h) {
                                       return h.envelope.value(u"op") == "joined" &&
                                              h.envelope.value(u"message")
                                                      .toObject()
                                                      .value(u"code") == code;
                                   })
                                   .envelope;
    ASSERT_FALSE(joined.isEmpty());

    for (const QJsonValue& to : {frame.envelope.value(u"helper"), joined.value(u"peer")}) {
        QJsonObject stale = frame.envelope;
        stale.insert(QStringLiteral("helper"), to);
        redis_->command({"PUBLISH", frame.channel.toStdString(),
                         QJsonDocument(stale).toJson(QJsonDocument::Compact).toStdString()});
    }
    // Delivered by the owner after the stale frames, so they have been read when it arrives.
    const QJsonObject probe{{"op", "deliver"},
                            {"from", QString::fromLatin1(holder(code))},
                            {"peer", joined.value(u"peer")},
                            {"message", QJsonObject{{"type", "probe"}}}};
    redis_->command({"PUBLISH", frame.channel.toStdString(),
                     QJsonDocument(probe).toJson(QJsonDocument::Compact).toStdString()});
    EXPECT_EQ(helper.next().value(u"type"), "probe");
}

TEST_F(SharedServiceTest, OpensEachVisitUnderANumberItsInstanceReserved) {
    std::set<QByteArray> holders;
    for (auto& instance : instances_) {
        Client page(instance->origin());
        ASSERT_TRUE(page.open(instance->ws("/ws/customer")));
        const QString code = page.next("visit").value(u"code").toString();
        ASSERT_EQ(code.size(), 6);
        EXPECT_EQ(page.next("state").value(u"state"), "waiting");
        const QByteArray held = holder(code);
        EXPECT_FALSE(held.isEmpty());
        holders.insert(held);
    }
    EXPECT_EQ(holders.size(), 3U);
}

// Without the numbers everyone shares no visit opens, the proxy in front is told, and all is
// well again once Redis is.
TEST_F(SharedServiceTest, RefusesPagesWhileRedisIsAwayAndRecoversByItself) {
    ServiceProcess& instance = *instances_[0];
    const auto health = [&instance] { return instance.fetch(instance.http("/health"))->readAll(); };
    redis_->stop();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return health() == R"({"state":"refusing","redis":"down"})"; }, timeoutMs));
    Client refused(instances_[0]->origin());
    refused.open(instances_[0]->ws("/ws/customer"));
    EXPECT_TRUE(refused.waitClosed());
    EXPECT_EQ(refused.unread(), 0U);

    ASSERT_NO_THROW(redis_->start());
    QString code;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            code = numberFrom(*instances_[0]);
            return !code.isEmpty();
        },
        timeoutMs));
    EXPECT_TRUE(linked(instance));
}

// Guesses spread over the instances are held to what one instance allows: five free, then
// waits of 1, 2, 4 … seconds.
TEST_F(SharedServiceTest, HoldsGuessesThroughEveryInstanceToOneInstancesLimit) {
    std::vector<std::unique_ptr<BoundClient>> helpers;
    for (auto& instance : instances_) {
        helpers.push_back(std::make_unique<BoundClient>(QHostAddress("127.0.0.2")));
        ASSERT_TRUE(helpers.back()->open(instance->ws("/ws/helper")));
        helpers.back()->send({{"type", "hello"}, {"platform", "linux"}, {"version", "0.1.0"}});
        ASSERT_EQ(helpers.back()->next().value(u"type"), "need-code");
    }
    int checked = 0;
    int limited = 0;
    QElapsedTimer elapsed;
    elapsed.start();
    // Three tries on each instance's helper, fewer than a connection's own limit.
    for (int attempt = 0; attempt < 9; ++attempt) {
        BoundClient& helper = *helpers[static_cast<std::size_t>(attempt % 3)];
        helper.send({{"type", "code"}, {"code", QString::number(100000 + attempt)}});
        const QString message = helper.next().value(u"message").toString();
        if (message.contains("isn't open")) {
            ++checked;
        } else if (message.contains("from this network")) {
            ++limited;
        }
    }
    const double seconds = static_cast<double>(elapsed.elapsed()) / 1000;
    EXPECT_GE(checked, 5);
    EXPECT_LE(checked, 5 + 1 + static_cast<int>(std::log2(seconds + 1)));
    EXPECT_EQ(checked + limited, 9);
}

}  // namespace
}  // namespace vornik::service
