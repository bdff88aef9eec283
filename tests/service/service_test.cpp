// The service binary driven over real loopback sockets by clients playing the customer page,
// the technician console and the helper.
#include <cmath>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "support/socket_options.h"
#include "support/bound_client.h"
#include "support/service_fixture.h"

namespace vornik::service {
namespace {

// How a console message lists the visit: a whole list holding it or a change of it.
QJsonObject visitIn(const QJsonObject& message, const QString& code) {
    const QString type = message.value(u"type").toString();
    if (type == u"visit-changed") {
        const QJsonObject visit = message.value(u"visit").toObject();
        return visit.value(u"code").toString() == code ? visit : QJsonObject();
    }
    if (type != u"visits") return {};
    for (const QJsonValue& visit : message.value(u"visits").toArray()) {
        if (visit.toObject().value(u"code").toString() == code) return visit.toObject();
    }
    return {};
}

bool removes(const QJsonObject& message, const QString& code) {
    return message.value(u"type") == "visit-removed" && message.value(u"code") == code;
}

// The people of one visit, each on their own socket.
struct Visit {
    std::unique_ptr<Client> customer;
    std::unique_ptr<Client> console;
    std::unique_ptr<Client> helper;
    QString code;
};

class ServiceTest : public ::testing::Test {
  protected:
    explicit ServiceTest(int expirySeconds = 60, const QStringList& options = {})
        : service_(expirySeconds, options) {}

    void SetUp() override { ASSERT_TRUE(service_.running()); }
    void TearDown() override { EXPECT_TRUE(service_.stop()); }

    std::unique_ptr<Client> page(const QString& path) {
        auto client = std::make_unique<Client>(service_.origin());
        EXPECT_TRUE(client->open(service_.ws(path), service_.cookie()));
        return client;
    }

    // A helper on a socket from `source`, one of loopback's many addresses.
    std::unique_ptr<BoundClient> greetedHelperFrom(const QString& source) {
        auto helper = std::make_unique<BoundClient>(QHostAddress(source));
        EXPECT_TRUE(helper->open(service_.ws("/ws/helper"))) << source.toStdString();
        helper->send({{"type", "hello"}, {"platform", "linux"}, {"version", "0.1.0"}});
        EXPECT_EQ(helper->next().value(u"type"), "need-code");
        return helper;
    }

    std::unique_ptr<Client> greetedHelper() {
        auto helper = std::make_unique<Client>();
        EXPECT_TRUE(helper->open(service_.ws("/ws/helper")));
        helper->send({{"type", "hello"}, {"platform", "linux"}, {"version", "0.1.0"}});
        EXPECT_EQ(helper->next().value(u"type"), "need-code");
        return helper;
    }

    // A customer page that has reported its screen, with a console watching.
    void open(Visit& visit, int width = 2560, int height = 1440) {
        visit.customer = page("/ws/customer");
        visit.code = visit.customer->next("visit").value(u"code").toString();
        EXPECT_EQ(visit.customer->next("state").value(u"state"), "waiting");
        visit.customer->send({{"type", "screen"}, {"width", width}, {"height", height}});
        visit.customer->send({{"type", "name"}, {"name", "Ann"}});
        visit.console = page("/ws/tech");
        const QJsonObject listed = visit.console->next([&](const QJsonObject& m) {
            return visitIn(m, visit.code).value(u"customer") == "Ann";
        });
        EXPECT_EQ(visitIn(listed, visit.code).value(u"state"), "waiting");
    }

    void attach(Visit& visit, const QString& typed) {
        visit.helper = greetedHelper();
        visit.helper->send({{"type", "code"}, {"code", typed}});
        EXPECT_EQ(visit.customer->next("state").value(u"state"), "helper");
        const QJsonObject listed = visit.console->next([&](const QJsonObject& m) {
            return visitIn(m, visit.code).value(u"state") == "helper";
        });
        EXPECT_FALSE(listed.isEmpty());
    }

    void offer(Visit& visit) {
        visit.console->send({{"type", "request"}, {"code", visit.code}});
        const QJsonObject offered = visit.helper->next();
        EXPECT_EQ(offered, (QJsonObject{{"type", "offer"},
                                        {"techName", "Technician"},
                                        {"customer", "Ann"},
                                        {"code", visit.code}}));
        EXPECT_EQ(visit.console->next("session").value(u"state"), "asking");
        const QJsonObject asking = visit.customer->next("state");
        EXPECT_EQ(asking.value(u"state"), "asking");
        EXPECT_EQ(asking.value(u"techName"), "Technician");
    }

    void bind(Visit& visit) {
        visit.helper->send({{"type", "bind"}});
        EXPECT_EQ(visit.helper->next(),
                  (QJsonObject{{"type", "bound"},
                               {"screen", QJsonObject{{"width", 2560}, {"height", 1440}}}}));
        const QJsonObject session = visit.console->next("session");
        EXPECT_EQ(session.value(u"state"), "control");
        EXPECT_EQ(session.value(u"screen"), (QJsonObject{{"width", 2560}, {"height", 1440}}));
        EXPECT_EQ(visit.customer->next("state").value(u"state"), "control");
    }

    void boundVisit(Visit& visit) {
        open(visit);
        attach(visit, visit.code);
        offer(visit);
        bind(visit);
    }

    ServiceProcess service_;
};

TEST_F(ServiceTest, CarriesAVisitFromCodeToStop) {
    Visit visit;
    open(visit);
    attach(visit, visit.code);
    offer(visit);

    // Input before the helper binds goes nowhere.
    visit.console->send(
        {{"type", "input"}, {"e", QJsonObject{{"t", "move"}, {"x", 0.1}, {"y", 0.1}}}});
    bind(visit);

    const QJsonObject events[] = {
        {{"t", "move"}, {"x", 0.25}, {"y", 0.5}},
        {{"t", "down"}, {"b", 0}, {"x", 0.25}, {"y", 0.5}},
        {{"t", "up"}, {"b", 2}, {"x", 1}, {"y", 0}},
        {{"t", "wheel"}, {"dx", -3}, {"dy", 48.5}},
        {{"t", "key"}, {"code", "ShiftLeft"}, {"down", true}},
        {{"t", "key"}, {"code", "KeyA"}, {"down", false}},
    };
    for (const QJsonObject& event : events) {
        SCOPED_TRACE(text(event).toStdString());
        visit.console->send({{"type", "input"}, {"e", event}});
        EXPECT_EQ(visit.helper->next(), (QJsonObject{{"type", "input"}, {"e", event}}));
    }

    const QJsonObject reports[] = {
        {{"type", "pointer"}, {"x", 0.125}, {"y", 0.75}, {"v", true}},
        {{"type", "pointer"}, {"x", 0}, {"y", 1}, {"v", false}},
    };
    for (const QJsonObject& report : reports) {
        SCOPED_TRACE(text(report).toStdString());
        visit.helper->send(report);
        EXPECT_EQ(visit.console->next("pointer"), report);
    }

    visit.console->send({{"type", "stop"}});
    EXPECT_EQ(visit.helper->next(), (QJsonObject{{"type", "unbound"}, {"reason", "tech-stopped"}}));
    EXPECT_TRUE(visit.helper->waitClosed());
    EXPECT_EQ(visit.console->next("session").value(u"reason"), "tech-stopped");
    const QJsonObject ended = visit.customer->next("state");
    EXPECT_EQ(ended.value(u"state"), "ended");
    EXPECT_EQ(ended.value(u"reason"), "tech-stopped");
    const QJsonObject listed =
        visit.console->next([&](const QJsonObject& m) { return removes(m, visit.code); });
    EXPECT_FALSE(listed.isEmpty());
}

TEST_F(ServiceTest, TakesReferenceNumbersTypedInAnyScript) {
    struct Script {
        const char* name;
        char16_t zero;
    };
    const Script scripts[] = {
        {"ascii", u'0'},
        {"arabic-indic", u'\u0660'},
        {"devanagari", u'\u0966'},
        {"fullwidth", u'\uFF10'},
    };
    for (const Script& script : scripts) {
        SCOPED_TRACE(script.name);
        Visit visit;
        open(visit);
        QString typed;
        for (const QChar digit : visit.code) {
            typed += QChar(static_cast<char16_t>(script.zero + (digit.unicode() - u'0')));
        }
        attach(visit, typed);
    }
}

TEST_F(ServiceTest, RefusesWrongReferenceNumbersThenGivesUp) {
    Visit visit;
    open(visit);
    const std::unique_ptr<Client> helper = greetedHelper();
    const QString wrong = visit.code == "123456" ? "654321" : "123456";
    const QString typed[] = {wrong, "12345", "abcdef", "1234567"};
    for (const QString& code : typed) {
        SCOPED_TRACE(code.toStdString());
        helper->send({{"type", "code"}, {"code", code}});
        const QJsonObject error = helper->next();
        EXPECT_EQ(error.value(u"type"), "error");
        EXPECT_EQ(error.value(u"retry"), true);
        EXPECT_FALSE(error.value(u"message").toString().isEmpty());
    }
    helper->send({{"type", "code"}, {"code", wrong}});
    const QJsonObject last = helper->next();
    EXPECT_EQ(last.value(u"type"), "error");
    EXPECT_EQ(last.value(u"retry"), false);
    EXPECT_FALSE(last.value(u"message").toString().isEmpty());
    EXPECT_TRUE(helper->waitClosed());

    // The visit stays open for a helper that types it right; this address may have to wait
    // now, another one is heard at once.
    const std::unique_ptr<BoundClient> other = greetedHelperFrom("127.0.0.2");
    other->send({{"type", "code"}, {"code", visit.code}});
    EXPECT_EQ(visit.customer->next("state").value(u"state"), "helper");
}

// How the service answered a wrong number: checked, or not even looked at.
enum class Answer { Checked, Limited, Other };

Answer answerOf(const QJsonObject& error) {
    const QString message = error.value(u"message").toString();
    if (error.value(u"retry") != true) return Answer::Other;
    if (message.contains("isn't open")) return Answer::Checked;
    if (message.contains("from this network")) return Answer::Limited;
    return Answer::Other;
}

Answer answerTo(BoundClient& helper, const QString& code) {
    helper.send({{"type", "code"}, {"code", code}});
    return answerOf(helper.next());
}

// A number that no visit of the test holds.
QString wrongFor(const QStringList& open, int i) {
    QString code;
    do {
        code = QString::number(100000 + i++);
    } while (open.contains(code));
    return code;
}

TEST_F(ServiceTest, SlowsAnAddressAfterItsFreeFailuresAcrossReconnects) {
    Visit visit;
    open(visit);
    int checked = 0;
    int limited = 0;
    QElapsedTimer elapsed;
    elapsed.start();
    // Four connections of four attempts each, so that none is ended by its own count.
    for (int connection = 0; connection < 4; ++connection) {
        const std::unique_ptr<BoundClient> helper = greetedHelperFrom("127.0.0.2");
        for (int attempt = 0; attempt < 4; ++attempt) {
            const Answer answer =
                answerTo(*helper, wrongFor({visit.code}, connection * 4 + attempt));
            ASSERT_NE(answer, Answer::Other);
            (answer == Answer::Checked ? checked : limited) += 1;
        }
    }
    // Five free, then waits of 1, 2, 4 … seconds.
    const double seconds = static_cast<double>(elapsed.elapsed()) / 1000;
    EXPECT_GE(checked, 5);
    EXPECT_LE(checked, 5 + 1 + static_cast<int>(std::log2(seconds + 1)));
    EXPECT_GT(limited, 0);

    // Another address is heard at once, with the right number.
    const std::unique_ptr<BoundClient> customersHelper = greetedHelperFrom("127.0.0.3");
    customersHelper->send({{"type", "code"}, {"code", visit.code}});
    EXPECT_EQ(visit.customer->next("state").value(u"state"), "helper");
}

TEST_F(ServiceTest, KeepsManyAddressesUnderTheGlobalCapWhileOthersAreServed) {
    Visit controlled;
    boundVisit(controlled);
    Visit waiting;
    open(waiting);
    const QStringList openCodes{controlled.code, waiting.code};

    // All at once, as an attacker would.
    std::vector<std::unique_ptr<BoundClient>> attackers;
    for (int i = 0; i < 256; ++i) {
        attackers.push_back(
            std::make_unique<BoundClient>(QHostAddress(QStringLiteral("127.1.%1.1").arg(i))));
        attackers.back()->start(service_.ws("/ws/helper"));
    }
    for (const auto& attacker : attackers) {
        ASSERT_TRUE(attacker->waitOpen());
        attacker->send({{"type", "hello"}, {"platform", "linux"}, {"version", "0.1.0"}});
    }
    for (const auto& attacker : attackers) ASSERT_EQ(attacker->next().value(u"type"), "need-code");
    int checked = 0;
    int limited = 0;
    QElapsedTimer elapsed;
    elapsed.start();
    for (int round = 0; round < 4; ++round) {
        for (std::size_t i = 0; i < attackers.size(); ++i) {
            const QString code = wrongFor(openCodes, round * 1000 + static_cast<int>(i));
            attackers[i]->send({{"type", "code"}, {"code", code}});
        }
        for (const auto& attacker : attackers) {
            const Answer answer = answerOf(attacker->next());
            ASSERT_NE(answer, Answer::Other);
            (answer == Answer::Checked ? checked : limited) += 1;
        }
    }
    const double seconds = static_cast<double>(elapsed.elapsed()) / 1000;
    // Each address's first two are always heard (a customer may mistype once); the rest share
    // a burst of ten and one a second.
    EXPECT_GE(checked, 2 * 256);
    EXPECT_LE(checked, 2 * 256 + 10 + 1 + static_cast<int>(seconds));
    EXPECT_GT(limited, 0);

    // Meanwhile the controlled visit goes on, pages get numbers, and a fresh address with a right
    // number is attached at once.
    const QJsonObject event{{"t", "move"}, {"x", 0.5}, {"y", 0.5}};
    controlled.console->send({{"type", "input"}, {"e", event}});
    EXPECT_EQ(controlled.helper->next("input"), (QJsonObject{{"type", "input"}, {"e", event}}));
    const std::unique_ptr<Client> another = page("/ws/customer");
    EXPECT_FALSE(another->next("visit").isEmpty());
    const std::unique_ptr<BoundClient> customersHelper = greetedHelperFrom("127.2.0.1");
    customersHelper->send({{"type", "code"}, {"code", waiting.code}});
    EXPECT_EQ(waiting.customer->next("state").value(u"state"), "helper");
}

TEST_F(ServiceTest, RefusesASecondHelperAndTellsTheCustomer) {
    Visit visit;
    open(visit);
    attach(visit, visit.code);
    const std::unique_ptr<BoundClient> second = greetedHelperFrom("127.0.0.4");
    EXPECT_EQ(answerTo(*second, visit.code), Answer::Checked);
    EXPECT_FALSE(visit.customer->next("helper-refused").isEmpty());

    // Once the first one has gone, before any request, the number can be typed again.
    visit.helper->close();
    EXPECT_EQ(visit.customer->next("state").value(u"state"), "waiting");
    second->send({{"type", "code"}, {"code", visit.code}});
    EXPECT_EQ(visit.customer->next("state").value(u"state"), "helper");
}

TEST_F(ServiceTest, HoldsOnlySoManyHelperSocketsFromOneAddress) {
    std::vector<std::unique_ptr<BoundClient>> helpers;
    for (int i = 0; i < 8; ++i) helpers.push_back(greetedHelperFrom("127.0.0.5"));
    BoundClient extra(QHostAddress("127.0.0.5"));
    extra.open(service_.ws("/ws/helper"));
    EXPECT_TRUE(extra.waitClosed());
    for (const auto& helper : helpers) EXPECT_FALSE(helper->closed());
    const std::unique_ptr<BoundClient> elsewhere = greetedHelperFrom("127.0.0.6");
    EXPECT_FALSE(elsewhere->closed());
}

TEST_F(ServiceTest, LetsAHelperRetryAfterAWrongNumber) {
    Visit visit;
    open(visit);
    visit.helper = greetedHelper();
    visit.helper->send({{"type", "code"}, {"code", "12345"}});
    EXPECT_EQ(visit.helper->next().value(u"retry"), true);
    visit.helper->send({{"type", "code"}, {"code", visit.code}});
    EXPECT_EQ(visit.customer->next("state").value(u"state"), "helper");
}

TEST_F(ServiceTest, IgnoresHelperMessagesBeforeHelloAndOfUnknownKinds) {
    Visit visit;
    open(visit);
    visit.helper = std::make_unique<Client>();
    ASSERT_TRUE(visit.helper->open(service_.ws("/ws/helper")));
    // Counted, these would use up the helper's tries and close it.
    for (int i = 0; i < 5; ++i) visit.helper->send({{"type", "code"}, {"code", "12345"}});
    visit.helper->send({{"type", "hello"}, {"platform", 5}, {"version", "1"}});
    visit.helper->send({{"type", "hello"}, {"platform", "linux"}, {"version", "0.1.0"}});
    EXPECT_EQ(visit.helper->next(), (QJsonObject{{"type", "need-code"}}));
    visit.helper->send({{"type", "teleport"}});
    visit.helper->send({{"type", "bind"}});
    visit.helper->send({{"type", "code"}, {"code", visit.code}});
    EXPECT_EQ(visit.customer->next("state").value(u"state"), "helper");
    EXPECT_FALSE(visit.helper->closed());
    EXPECT_EQ(visit.helper->unread(), 0u);
}

TEST_F(ServiceTest, IgnoresMalformedPageMessages) {
    Visit visit;
    open(visit, 1920, 1080);
    const QString badCustomer[] = {
        "not json",
        "[1, 2]",
        R"({"type": 5})",
        R"({"type": "fly"})",
        R"({"type": "name", "name": 5})",
        R"({"type": "name", "name": "Eve\u202Eevil"})",
        R"({"type": "name", "name": "Eve\nevil"})",
        QStringLiteral(R"({"type": "name", "name": "%1"})").arg(QString(65, u'x')),
        R"({"type": "screen", "width": "3840", "height": 2160})",
        R"({"type": "screen", "width": 3840.5, "height": 2160})",
        R"({"type": "screen", "width": -3840, "height": 2160})",
        R"({"type": "screen", "width": 3840})",
    };
    for (const QString& frame : badCustomer) visit.customer->sendText(frame);
    visit.customer->send({{"type", "name"}, {"name", "  Bea  "}});
    const QJsonObject renamed = visit.console->next([&](const QJsonObject& m) {
        const QString name = visitIn(m, visit.code).value(u"customer").toString();
        return !name.isEmpty() && name != "Ann";
    });
    EXPECT_EQ(visitIn(renamed, visit.code).value(u"customer"), "Bea");

    attach(visit, visit.code);
    visit.console->send({{"type", "request"}, {"code", visit.code}});
    EXPECT_EQ(visit.helper->next().value(u"customer"), "Bea");
    visit.helper->send({{"type", "bind"}});
    EXPECT_EQ(visit.helper->next().value(u"screen"),
              (QJsonObject{{"width", 1920}, {"height", 1080}}));

    const QString badConsole[] = {
        "not json",
        R"({"type": "input"})",
        R"({"type": "input", "e": "move"})",
        R"({"type": "input", "e": {"t": "fly", "x": 0.5, "y": 0.5}})",
        R"({"type": "input", "e": {"t": "move", "x": 1.5, "y": 0.5}})",
        R"({"type": "input", "e": {"t": "move", "x": "0.5", "y": 0.5}})",
        R"({"type": "input", "e": {"t": "move", "x": 0.5}})",
        R"({"type": "input", "e": {"t": "down", "b": 7, "x": 0.5, "y": 0.5}})",
        R"({"type": "input", "e": {"t": "down", "b": 0.5, "x": 0.5, "y": 0.5}})",
        R"({"type": "input", "e": {"t": "wheel", "dx": 1e9, "dy": 0}})",
        R"({"type": "input", "e": {"t": "key", "code": "<script>", "down": true}})",
        R"({"type": "input", "e": {"t": "key", "code": "", "down": true}})",
        R"({"type": "input", "e": {"t": "key", "code": "KeyA", "down": "yes"}})",
        R"({"type": "request", "code": 123456, "techName": "Eve"})",
    };
    for (const QString& frame : badConsole) visit.console->sendText(frame);
    visit.console->sendText(
        R"({"type": "input", "e": {"t": "move", "x": 0.5, "y": 0.5, "extra": "<b>"}})");
    EXPECT_EQ(visit.helper->next(),
              (QJsonObject{{"type", "input"},
                           {"e", QJsonObject{{"t", "move"}, {"x", 0.5}, {"y", 0.5}}}}));
}

TEST_F(ServiceTest, EndsTheVisitWhenSomeoneLeavesOrRefuses) {
    enum class Act { Decline, HelperStop, HelperLeave, ConsoleLeave, CustomerLeave };
    struct Row {
        const char* name;
        Act act;
        bool bound;
        QString toHelper;  // the reason the helper is told, empty when it is told nothing
        QString toPages;
    };
    const Row rows[] = {
        {"decline", Act::Decline, false, "", "declined"},
        {"helper stops", Act::HelperStop, true, "", "helper-stopped"},
        {"helper leaves", Act::HelperLeave, true, "", "helper-left"},
        {"console leaves", Act::ConsoleLeave, true, "tech-left", "tech-left"},
        {"console leaves while asking", Act::ConsoleLeave, false, "tech-left", "tech-left"},
        {"customer leaves", Act::CustomerLeave, true, "customer-offline", "customer-left"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Visit visit;
        open(visit);
        attach(visit, visit.code);
        offer(visit);
        if (row.bound) bind(visit);
        // A second console sees the list change when the first one leaves.
        const std::unique_ptr<Client> watcher = page("/ws/tech");
        switch (row.act) {
            case Act::Decline:
                visit.helper->send({{"type", "decline"}});
                break;
            case Act::HelperStop:
                visit.helper->send({{"type", "stop"}});
                break;
            case Act::HelperLeave:
                visit.helper->close();
                break;
            case Act::ConsoleLeave:
                visit.console->close();
                break;
            case Act::CustomerLeave:
                visit.customer->close();
                break;
        }
        if (!row.toHelper.isEmpty()) {
            EXPECT_EQ(visit.helper->next(),
                      (QJsonObject{{"type", "unbound"}, {"reason", row.toHelper}}));
        }
        EXPECT_TRUE(visit.helper->waitClosed());
        if (row.act != Act::CustomerLeave) {
            const QJsonObject ended = visit.customer->next("state");
            EXPECT_EQ(ended.value(u"state"), "ended");
            EXPECT_EQ(ended.value(u"reason"), row.toPages);
            EXPECT_TRUE(visit.customer->waitClosed());
        }
        if (row.act != Act::ConsoleLeave) {
            const QJsonObject ended = visit.console->next("session");
            EXPECT_EQ(ended.value(u"state"), "ended");
            EXPECT_EQ(ended.value(u"reason"), row.toPages);
        }
        const QJsonObject listed =
            watcher->next([&](const QJsonObject& m) { return removes(m, visit.code); });
        EXPECT_FALSE(listed.isEmpty());
    }
}

class ExpiringServiceTest : public ServiceTest {
  protected:
    ExpiringServiceTest() : ServiceTest(1) {}
};

TEST_F(ExpiringServiceTest, EndsUnattendedVisits) {
    Visit attended;
    open(attended);
    attach(attended, attended.code);
    Visit alone;
    open(alone);

    EXPECT_EQ(attended.helper->next(), (QJsonObject{{"type", "unbound"}, {"reason", "expired"}}));
    for (Client* customer : {attended.customer.get(), alone.customer.get()}) {
        const QJsonObject ended = customer->next("state");
        EXPECT_EQ(ended.value(u"state"), "ended");
        EXPECT_EQ(ended.value(u"reason"), "expired");
    }
    std::set<QString> removed;
    for (int i = 0; i < 2; ++i) {
        removed.insert(attended.console->next("visit-removed").value(u"code").toString());
    }
    EXPECT_EQ(removed, (std::set<QString>{attended.code, alone.code}));
}

class IceServiceTest : public ServiceTest {
  protected:
    IceServiceTest()
        : ServiceTest(60, {"--ice-server", "stun:stun.example.org:3478", "--ice-server",
                           "turns:turn.example.org:443?transport=tcp"}) {}
};

TEST_F(IceServiceTest, HandsItsIceServersToBothPages) {
    for (const char* path : {"/ws/customer", "/ws/tech"}) {
        SCOPED_TRACE(path);
        const std::unique_ptr<Client> client = page(path);
        EXPECT_EQ(client->next("ice"),
                  (QJsonObject{{"type", "ice"},
                               {"urls", QJsonArray{"stun:stun.example.org:3478",
                                                   "turns:turn.example.org:443?transport=tcp"}}}));
    }
}

TEST(ServiceCommandLine, RefusesIceServersThatAreNoStunOrTurnUrl) {
    for (const char* url :
         {"http://stun.example.org", "stun:", "stun:a b", "", "STUN:x", "turn:\u00e9xample.org"}) {
        SCOPED_TRACE(url);
        QProcess process;
        process.start(QStringLiteral(VORNIK_SERVICE),
                      {"--listen", "127.0.0.1:0", "--ice-server", QString::fromUtf8(url)});
        ASSERT_TRUE(process.waitForFinished(timeoutMs));
        EXPECT_EQ(process.exitCode(), 2);
        const QString said = QString::fromUtf8(process.readAllStandardError());
        EXPECT_TRUE(said.startsWith("vornik-service: --ice-server wants")) << said.toStdString();
        EXPECT_EQ(said.count(u'\n'), 1) << said.toStdString();
    }
}

TEST_F(ServiceTest, GivesEachVisitItsOwnSixDigitNumber) {
    std::vector<std::unique_ptr<Client>> customers;
    std::set<QString> codes;
    const QRegularExpression sixDigits(QStringLiteral("^[0-9]{6}$"));
    for (int i = 0; i < 40; ++i) {
        customers.push_back(page("/ws/customer"));
        const QString code = customers.back()->next("visit").value(u"code").toString();
        EXPECT_TRUE(sixDigits.match(code).hasMatch()) << code.toStdString();
        codes.insert(code);
    }
    EXPECT_EQ(codes.size(), customers.size());
}

TEST_F(ServiceTest, ChecksTheOriginOfEverySocket) {
    struct Row {
        const char* name;
        const char* path;
        QString origin;
        bool accepted;
        // The technician's session cookie, a made-up one, or none.
        enum { Real, MadeUp, None } session = Real;
    };
    const QString port = QString::number(service_.port());
    const QString otherPort = QString::number(service_.port() == 1 ? 2 : service_.port() - 1);
    const Row rows[] = {
        {"console from its own page", "/ws/tech", "http://127.0.0.1:" + port, true},
        {"console by localhost", "/ws/tech", "http://localhost:" + port, true},
        {"console not signed in", "/ws/tech", "http://127.0.0.1:" + port, false, Row::None},
        {"console with an unknown session", "/ws/tech", "http://127.0.0.1:" + port, false,
         Row::MadeUp},
        {"console from another site", "/ws/tech", "http://evil.example", false},
        {"console from another site on this port", "/ws/tech", "http://evil.example:" + port,
         false},
        {"console from another port", "/ws/tech", "http://127.0.0.1:" + otherPort, false},
        {"console over https", "/ws/tech", "https://127.0.0.1:" + port, false},
        {"console from an opaque origin", "/ws/tech", "null", false},
        {"console without origin", "/ws/tech", "", false},
        {"customer from another site", "/ws/customer", "http://evil.example", false},
        {"customer without origin", "/ws/customer", "", false},
        {"unknown path", "/ws/other", "http://127.0.0.1:" + port, false},
        {"helper without origin", "/ws/helper", "", true},
        // A web page cannot pose as a helper to guess reference numbers.
        {"helper from a page of this service", "/ws/helper", "http://127.0.0.1:" + port, false},
        {"helper from another site", "/ws/helper", "http://evil.example", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Client client(row.origin);
        QByteArray cookie;
        if (row.session == Row::Real) cookie = service_.cookie();
        if (row.session == Row::MadeUp) cookie = "vornik-session=made-up";
        ASSERT_TRUE(client.open(service_.ws(row.path), cookie) || !row.accepted);
        // Every accepted page socket hears from the service at once; a helper after hello.
        client.send({{"type", "hello"}, {"platform", "linux"}, {"version", "0.1.0"}});
        if (row.accepted) {
            EXPECT_FALSE(client.next().isEmpty());
            EXPECT_FALSE(client.closed());
        } else {
            EXPECT_TRUE(client.waitClosed());
            EXPECT_EQ(client.unread(), 0u);
        }
    }
}

// Input and pointer reports are small frames: none may wait for the one before to be
// acknowledged.
TEST_F(ServiceTest, SendsEverySocketsFramesWithoutDelay) {
    const std::unique_ptr<Client> customer = page("/ws/customer");
    ASSERT_FALSE(customer->next().isEmpty());
    const std::unique_ptr<Client> console = page("/ws/tech");
    ASSERT_FALSE(console->next().isEmpty());
    const std::unique_ptr<Client> helper = greetedHelper();
    const struct {
        const char* name;
        const Client& client;
    } rows[] = {{"customer", *customer}, {"console", *console}, {"helper", *helper}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<bool> noDelay =
            test::noDelayTowards(static_cast<pid_t>(service_.pid()), row.client.localPort());
        ASSERT_TRUE(noDelay.has_value()) << "the service holds no socket to this client";
        EXPECT_TRUE(*noDelay);
    }
}

TEST_F(ServiceTest, ServesThePages) {
    struct Row {
        const char* path;
        int status;
        const char* mimeType;
        QStringList ids;
    };
    const Row rows[] = {
        {"/", 200, "text/html", {"code", "state", "name"}},
        {"/tech",
         200,
         "text/html",
         {"signedInAs", "signOut", "visits", "state", "pad", "pointer", "stop", "keyTarget",
          "typingMode", "scaleMode", "keysMenu", "typeTextField", "fullScreen", "pictureStats"}},
        {"/customer.js", 200, "text/javascript", {}},
        {"/tech.js", 200, "text/javascript", {}},
        {"/console-keys.js", 200, "text/javascript", {}},
        {"/typing.js", 200, "text/javascript", {}},
        {"/pad-scale.js", 200, "text/javascript", {}},
        {"/picture-stats.js", 200, "text/javascript", {}},
        {"/full-screen.js", 200, "text/javascript", {}},
        {"/peer.js", 200, "text/javascript", {}},
        {"/heartbeat.js", 200, "text/javascript", {}},
        {"/protocol.js", 200, "text/javascript", {}},
        {"/sign-in", 200, "text/html", {"login", "password"}},
        {"/style.css", 200, "text/css", {}},
        {"/nothing", 404, "", {}},
        {"/tech/more", 404, "", {}},
        {"/ws/tech", 404, "", {}},
    };
    const QByteArray cookie = service_.cookie();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        const std::unique_ptr<QNetworkReply> reply = service_.fetch(
            service_.http(row.path), QSslConfiguration::defaultConfiguration(), cookie);
        ASSERT_TRUE(reply->isFinished());
        EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), row.status);
        if (row.status != 200) continue;
        EXPECT_TRUE(reply->header(QNetworkRequest::ContentTypeHeader)
                        .toString()
                        .startsWith(QString::fromLatin1(row.mimeType)));
        EXPECT_TRUE(reply->hasRawHeader("Content-Security-Policy"));
        const QString body = QString::fromUtf8(reply->readAll());
        for (const QString& id : row.ids) {
            EXPECT_TRUE(body.contains("id=\"" + id + "\"")) << id.toStdString();
        }
        // Everything comes from the service itself and outside text never becomes markup.
        EXPECT_FALSE(body.contains("://"));
        EXPECT_FALSE(body.contains("innerHTML"));
    }
}

bool hasAttribute(const QByteArray& setCookie, const QByteArray& attribute) {
    for (const QByteArray& part : setCookie.split(';')) {
        if (part.trimmed().compare(attribute, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

int status(const QNetworkReply& reply) {
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

TEST_F(ServiceTest, LetsOnlySignedInTechniciansIntoTheConsole) {
    const QSslConfiguration plain = QSslConfiguration::defaultConfiguration();
    const std::unique_ptr<QNetworkReply> away = service_.fetch(service_.http("/tech"));
    EXPECT_EQ(status(*away), 303);
    EXPECT_EQ(away->rawHeader("Location"), "/sign-in");
    Client stranger(service_.origin());
    stranger.open(service_.ws("/ws/tech"));
    EXPECT_TRUE(stranger.waitClosed());

    // The printed link signs in once, with a cookie no page script can read.
    const std::unique_ptr<QNetworkReply> signedIn = service_.fetch(service_.signInLink());
    EXPECT_EQ(status(*signedIn), 303);
    EXPECT_EQ(signedIn->rawHeader("Location"), "/tech");
    const QByteArray setCookie = signedIn->rawHeader("Set-Cookie");
    EXPECT_TRUE(setCookie.startsWith("vornik-session="));
    EXPECT_TRUE(hasAttribute(setCookie, "HttpOnly"));
    EXPECT_TRUE(hasAttribute(setCookie, "SameSite=Strict"));
    EXPECT_TRUE(hasAttribute(setCookie, "Path=/"));
    const QByteArray cookie = setCookie.split(';').front();
    EXPECT_EQ(status(*service_.fetch(service_.http("/tech"), plain, cookie)), 200);
    Client console(service_.origin());
    EXPECT_TRUE(console.open(service_.ws("/ws/tech"), cookie));
    EXPECT_FALSE(console.next("visits").isEmpty());

    // Spent now; then wrong secrets, which after a few are not even looked at.
    const struct {
        QUrl url;
        int status;
    } rows[] = {
        {service_.signInLink(), 403},
        {service_.http("/sign-in?secret=guess"), 403},
        {service_.http("/sign-in?secret=another-guess"), 403},
        {service_.http("/sign-in?secret=third-guess"), 429},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.url.toString().toStdString());
        const std::unique_ptr<QNetworkReply> reply = service_.fetch(row.url);
        EXPECT_EQ(status(*reply), row.status);
        EXPECT_FALSE(reply->hasRawHeader("Set-Cookie"));
    }
}

class SecretFileServiceTest : public ::testing::Test {
  protected:
    static QString secretFile(QTemporaryDir& directory) {
        QFile file(directory.filePath("secret"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("correct horse battery staple\n");
        return file.fileName();
    }

    QTemporaryDir directory_;
    ServiceProcess service_{60, {"--tech-secret-file", secretFile(directory_)}};
};

TEST_F(SecretFileServiceTest, SignsInWithTheSecretFromTheFormEachTime) {
    ASSERT_TRUE(service_.running());
    EXPECT_TRUE(service_.signInLink().isEmpty());
    const QSslConfiguration plain = QSslConfiguration::defaultConfiguration();
    const struct {
        QByteArray form;
        int status;
    } rows[] = {
        {"secret=correct+horse+battery+staple", 303},
        {"secret=correct%20horse%20battery%20staple", 303},
        {"secret=correct+horse", 403},
        {"other=correct+horse+battery+staple", 403},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.form.toStdString());
        const std::unique_ptr<QNetworkReply> reply =
            service_.fetch(service_.http("/sign-in"), plain, {}, row.form);
        EXPECT_EQ(status(*reply), row.status);
        EXPECT_EQ(reply->hasRawHeader("Set-Cookie"), row.status == 303);
    }
}

}  // namespace
}  // namespace vornik::service
