// Technicians with accounts of their own, kept by the service binary's `technician` subcommand
// and followed by a running service.
#include <memory>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrlQuery>

#include "support/service_fixture.h"

namespace vornik::service {
namespace {

constexpr const char* annPassword = "correct horse battery";

// Gives 0 when no HTTP answer came, which matches none of the statuses expected here.
int status(const QNetworkReply& reply) {
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// `vornik-service technician ...` with `input` as its standard input; its exit status.
int technician(const QStringList& arguments, const QByteArray& input = {}) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QStringLiteral(VORNIK_SERVICE),
                  QStringList{QStringLiteral("technician")} + arguments);
    // Failing to start and failing to finish in time both give -1, so neither can pass for one of
    // the exit statuses expected here.
    if (!process.waitForStarted(timeoutMs)) return -1;
    process.write(input);
    // Marks the end of the input. A command that reads a password then sees that nothing more is
    // coming instead of waiting for it.
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) return -1;
    return process.exitCode();
}

QString accountsWithAnn(const QTemporaryDir& directory) {
    const QString path = directory.filePath("technicians");
    // The password goes in on standard input as one line, not as an argument. This is an EXPECT
    // because an ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(technician({"add", "ann", "Ann Weller", "--accounts", path},
                         QByteArray(annPassword) + "\n"),
              0);
    return path;
}

// The body of the sign-in form, with spaces escaped: ann and her password give
// login=ann&password=correct%20horse%20battery.
QByteArray form(const QString& login, const QString& password) {
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("login"), login);
    query.addQueryItem(QStringLiteral("password"), password);
    return query.toString(QUrl::FullyEncoded).toUtf8();
}

class AccountsServiceTest : public ::testing::Test {
  protected:
    AccountsServiceTest() = default;
    // With the audit kept in the test's folder.
    explicit AccountsServiceTest(const QString& auditName)
        : service_{60, {"--accounts", accounts_, "--audit", directory_.filePath(auditName)}} {}

    // The service is started while the fixture is being built, where a failure cannot end the
    // test, so it is checked here.
    void SetUp() override { ASSERT_TRUE(service_.running()); }
    void TearDown() override { EXPECT_TRUE(service_.stop()); }

    // Sent with no cookie, so the answer depends on the login and password alone.
    std::unique_ptr<QNetworkReply> signIn(const QString& login, const QString& password) {
        return service_.fetch(service_.http("/sign-in"), QSslConfiguration::defaultConfiguration(),
                              {}, form(login, password));
    }
    // A successful sign-in answers with a redirect, 303. Of the Set-Cookie header only the part
    // before the first semicolon is kept, name and value, which is what a browser would send back.
    QByteArray annCookie() {
        const std::unique_ptr<QNetworkReply> reply = signIn("ann", annPassword);
        EXPECT_EQ(status(*reply), 303);
        return reply->rawHeader("Set-Cookie").split(';').front();
    }

    // A customer page, a console signed in as ann, and a greeted helper attached by the number.
    struct Visit {
        std::unique_ptr<Client> customer;
        std::unique_ptr<Client> console;
        std::unique_ptr<Client> helper;
        QString code;
    };
    // The order matters: the customer's page opens the visit and gets its code, the console
    // connects before the helper so that it is told of the change, and the helper gives the code
    // only after being asked for it. The result goes into an argument because the ASSERTs need a
    // function that returns nothing.
    void attached(Visit& visit, const QByteArray& cookie) {
        visit.customer = std::make_unique<Client>(service_.origin());
        ASSERT_TRUE(visit.customer->open(service_.ws("/ws/customer")));
        visit.code = visit.customer->next("visit").value(u"code").toString();
        visit.customer->send({{"type", "screen"}, {"width", 1920}, {"height", 1080}});
        visit.console = std::make_unique<Client>(service_.origin());
        ASSERT_TRUE(visit.console->open(service_.ws("/ws/tech"), cookie));
        // The name comes from the account behind the cookie; the console has sent nothing yet.
        EXPECT_EQ(visit.console->next("visits").value(u"techName"), "Ann Weller");
        visit.helper = std::make_unique<Client>();
        ASSERT_TRUE(visit.helper->open(service_.ws("/ws/helper")));
        visit.helper->send({{"type", "hello"}, {"platform", "linux"}, {"version", "0.1.0"}});
        EXPECT_EQ(visit.helper->next().value(u"type"), "need-code");
        visit.helper->send({{"type", "code"}, {"code", visit.code}});
        // Other messages may come first, so this looks for the one that says the helper is
        // attached. An empty object means that it never came.
        EXPECT_FALSE(visit.console
                         ->next([&](const QJsonObject& m) {
                             return m.value(u"type") == "visit-changed" &&
                                    m.value(u"visit").toObject().value(u"state") == "helper";
                         })
                         .isEmpty());
    }
    // Goes on from attached() until control has begun: the console asks, the helper gets the offer
    // and binds, and the console is told that the session is under control.
    void controlled(Visit& visit, const QByteArray& cookie) {
        attached(visit, cookie);
        visit.console->send({{"type", "request"}, {"code", visit.code}});
        EXPECT_EQ(visit.helper->next("offer").value(u"techName"), "Ann Weller");
        visit.helper->send({{"type", "bind"}});
        EXPECT_EQ(visit.helper->next().value(u"type"), "bound");
        EXPECT_EQ(
            visit.console->next([](const QJsonObject& m) { return m.value(u"state") == "control"; })
                .value(u"type"),
            "session");
    }

    // The order of these members matters. The folder comes first, then the accounts file with ann
    // in it, then the service that is started on that file. They are destroyed in reverse, so the
    // service has gone before its folder is removed.
    QTemporaryDir directory_;
    QString accounts_ = accountsWithAnn(directory_);
    // Used by the default constructor only. The one that takes an audit name starts the service
    // with its own arguments instead of these.
    ServiceProcess service_{60, {"--accounts", accounts_}};
};

class AuditServiceTest : public AccountsServiceTest {
  protected:
    AuditServiceTest() : AccountsServiceTest(QStringLiteral("audit.jsonl")) {}

    // Has to name the same file as the constructor above, which gives that name to the service.
    QString auditFile() const { return directory_.filePath("audit.jsonl"); }

    // The events recorded so far, with their account and reason where they have one.
    QStringList events() const {
        // Read afresh on each call, so that a test can call this repeatedly while the service is
        // still writing. With no file yet, the list is empty.
        QFile file(auditFile());
        if (!file.open(QIODevice::ReadOnly)) return {};
        QStringList events;
        for (const QByteArray& line : file.readAll().split('\n')) {
            // The text after the last newline is an empty piece and not a record.
            if (line.isEmpty()) continue;
            const QJsonObject record = QJsonDocument::fromJson(line).object();
            EXPECT_EQ(record.value(u"visit"), code_);
            EXPECT_FALSE(record.value(u"time").toString().isEmpty());
            QString event = record.value(u"event").toString();
            // Members are added in this fixed order, whatever their order in the record. A
            // control-ended record with the customer Sam Weller, the account ann, the reason
            // tech-stopped and a duration becomes "control-ended Sam Weller ann tech-stopped
            // (seconds)".
            for (const char* member : {"customer", "account", "reason"}) {
                if (record.contains(QLatin1String(member))) {
                    event += u' ' + record.value(QLatin1String(member)).toString();
                }
            }
            if (record.contains(u"seconds")) {
                // The duration differs from run to run, so it is checked here and only its
                // presence goes into the text. A value that is not a number reads as -1 and fails.
                EXPECT_GE(record.value(u"seconds").toDouble(-1), 0.0);
                event += QStringLiteral(" (seconds)");
            }
            events.append(event);
        }
        return events;
    }

    // A test sets this to its visit's code before it calls events(), which expects that code in
    // each record.
    QString code_;
};

TEST_F(AuditServiceTest, RecordsEachStepOfAVisitInOrder) {
    const QByteArray cookie = annCookie();
    Visit visit;
    attached(visit, cookie);
    code_ = visit.code;
    visit.customer->send({{"type", "name"}, {"name", "Sam Weller"}});
    visit.console->send({{"type", "request"}, {"code", visit.code}});
    // The offer carries the name given a moment ago. In the audit, too, the records from here on
    // say Sam Weller where the first two say Customer.
    EXPECT_EQ(visit.helper->next("offer").value(u"customer"), "Sam Weller");
    visit.helper->send({{"type", "bind"}});
    EXPECT_EQ(visit.helper->next().value(u"type"), "bound");
    visit.console->send(
        {{"type", "input"}, {"e", QJsonObject{{"t", "key"}, {"code", "KeyA"}, {"down", true}}}});
    // Waits until the key press has gone through the service, so that the search of the audit
    // below is for something the service really handled.
    EXPECT_EQ(visit.helper->next("input").value(u"e").toObject().value(u"code"), "KeyA");
    visit.console->send({{"type", "stop"}});
    EXPECT_TRUE(visit.helper->waitClosed());
    const QStringList expected{
        "visit-opened Customer",
        "helper-attached Customer",
        "control-requested Sam Weller ann",
        "allowed Sam Weller ann",
        "control-started Sam Weller ann",
        "control-ended Sam Weller ann tech-stopped (seconds)",
        "visit-closed Sam Weller ann tech-stopped",
    };
    // The helper's connection may close before the last record can be read, so the file is polled.
    // The comparison after it also catches a record too many or out of order.
    EXPECT_TRUE(QTest::qWaitFor([&] { return events().size() >= expected.size(); }, timeoutMs));
    EXPECT_EQ(events(), expected);
    // Input, passwords and cookies are never recorded.
    QFile file(auditFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // Of the cookie only the value is looked for, the part after the equals sign; the name is no
    // secret.
    for (const QByteArray& secret :
         {QByteArray("KeyA"), QByteArray(annPassword), cookie.split('=').back()}) {
        EXPECT_FALSE(text.contains(secret)) << secret.toStdString();
    }
    // Neither the group nor others may read the audit, which holds customers' names.
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
}

TEST_F(AuditServiceTest, RecordsADeclineWithItsAccount) {
    Visit visit;
    attached(visit, annCookie());
    code_ = visit.code;
    visit.console->send({{"type", "request"}, {"code", visit.code}});
    // The offer has to reach the helper before it can decline. Control never starts, so no record
    // here has a duration, and the visit closes with the reason declined.
    EXPECT_FALSE(visit.helper->next("offer").isEmpty());
    visit.helper->send({{"type", "decline"}});
    EXPECT_TRUE(visit.helper->waitClosed());
    const QStringList expected{
        "visit-opened Customer",
        "helper-attached Customer",
        "control-requested Customer ann",
        "declined Customer ann",
        "visit-closed Customer ann declined",
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return events().size() >= expected.size(); }, timeoutMs));
    EXPECT_EQ(events(), expected);
}

TEST_F(AccountsServiceTest, KeepsOnlyArgon2idStringsInTheAccountsFile) {
    QFile file(accounts_);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    const QByteArray text = file.readAll();
    // Matched with the exact spacing of the file, so a change in how the JSON is written fails
    // here as well.
    EXPECT_TRUE(text.contains("\"hash\": \"$argon2id$"));
    EXPECT_FALSE(text.contains(annPassword));
    // One word of the password, in case only a part of it had been written out.
    EXPECT_FALSE(text.contains("horse"));
}

TEST_F(AccountsServiceTest, SignsInWithTheAddedPasswordAndSlowsWrongOnes) {
    EXPECT_FALSE(annCookie().isEmpty());
    // No one-time link when there are accounts, so the local account cannot sign in.
    EXPECT_TRUE(service_.signInLink().isEmpty());
    const struct {
        const char* login;
        const char* password;
        int status;
    } rows[] = {
        {"ann", "correct horse", 403},
        {"bob", annPassword, 403},
        {"", annPassword, 403},
        // After a few wrong ones from this address even the right password waits.
        {"ann", annPassword, 429},
    };
    // The rows depend on their order. A wrong password, an unknown login and an empty one get the
    // same 403, so the answer does not tell which was wrong. These three refusals are what make
    // the right password wait in the last row, though it was accepted at the start of the test.
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.login) + " " + row.password);
        const std::unique_ptr<QNetworkReply> reply = signIn(row.login, row.password);
        EXPECT_EQ(status(*reply), row.status);
        EXPECT_FALSE(reply->hasRawHeader("Set-Cookie"));
    }
}

TEST_F(AccountsServiceTest, OffersTheAccountsNameWhateverTheConsoleSends) {
    Visit visit;
    attached(visit, annCookie());
    // The extra techName is the console's own claim. Both the helper and the customer must see the
    // account's name instead, since they decide by it whom to let in.
    visit.console->send({{"type", "request"}, {"code", visit.code}, {"techName", "Eve"}});
    EXPECT_EQ(visit.helper->next("offer").value(u"techName"), "Ann Weller");
    EXPECT_EQ(
        visit.customer->next([](const QJsonObject& m) { return m.value(u"state") == "asking"; })
            .value(u"techName"),
        "Ann Weller");
}

TEST_F(AccountsServiceTest, RemovingAnAccountClosesItsConsoleAndEndsItsControl) {
    const QByteArray cookie = annCookie();
    Visit visit;
    controlled(visit, cookie);
    // A separate process changes the file while control is active. The running service has to
    // notice that and end what the account had open.
    ASSERT_EQ(technician({"remove", "ann", "--accounts", accounts_}), 0);
    EXPECT_EQ(visit.helper->next("unbound").value(u"reason"), "tech-left");
    EXPECT_TRUE(visit.helper->waitClosed());
    EXPECT_TRUE(visit.console->waitClosed());
    // The old cookie is worth nothing now: the console page answers with a redirect instead of the
    // page, and signing in again is refused as for an unknown login.
    EXPECT_EQ(status(*service_.fetch(service_.http("/tech"),
                                     QSslConfiguration::defaultConfiguration(), cookie)),
              303);
    EXPECT_EQ(status(*signIn("ann", annPassword)), 403);
}

TEST_F(AccountsServiceTest, AnAccountAddedWhileRunningSignsIn) {
    // The service was started when only ann had an account, so bob can come only from a later
    // reading of the file.
    ASSERT_EQ(
        technician({"add", "bob", "Bob Stone", "--accounts", accounts_}, "battery staple horse\n"),
        0);
    // The service rereads the file when it changes; the sign-in then works without a restart.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return status(*signIn("bob", "battery staple horse")) == 303; }, timeoutMs));
}

TEST_F(AccountsServiceTest, SigningOutEndsTheSessionAndItsConsole) {
    const QByteArray cookie = annCookie();
    Visit visit;
    controlled(visit, cookie);
    const std::unique_ptr<QNetworkReply> out = service_.fetch(
        service_.http("/sign-out"), QSslConfiguration::defaultConfiguration(), cookie, "");
    EXPECT_EQ(status(*out), 303);
    // A lifetime of zero tells the browser to drop its cookie.
    EXPECT_TRUE(out->rawHeader("Set-Cookie").contains("Max-Age=0"));
    EXPECT_EQ(visit.helper->next("unbound").value(u"reason"), "tech-left");
    EXPECT_TRUE(visit.console->waitClosed());
    Client again(service_.origin());
    // The result of open() is not checked, since the signed-out cookie may be turned away during
    // the handshake or just after it. What counts is that the connection ends up closed.
    again.open(service_.ws("/ws/tech"), cookie);
    EXPECT_TRUE(again.waitClosed());
}

// The service runs in a folder of its own while it lives, then the test's folder is as before.
class InFolder {
  public:
    // The current folder belongs to the whole process and is inherited by the programs it starts.
    // The old one is noted before the change, so that the destructor can go back to it.
    explicit InFolder(const QString& path) : before_(QDir::currentPath()) {
        QDir::setCurrent(path);
    }
    ~InFolder() { QDir::setCurrent(before_); }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

  private:
    QString before_;
};

class UnauditedServiceTest : public ::testing::Test {
  protected:
    // Built in this order so that the service starts inside the empty folder. In reverse, the
    // service ends, the old folder is current again, and only then is this one removed.
    QTemporaryDir folder_;
    InFolder in_{folder_.path()};
    ServiceProcess service_{60};
};

// Takes a visit through the same steps as the decline test above, which leave five records when an
// audit is asked for. Here the folder must still be empty.
TEST_F(UnauditedServiceTest, WritesNothingWithoutTheOption) {
    ASSERT_TRUE(service_.running());
    Client customer(service_.origin());
    ASSERT_TRUE(customer.open(service_.ws("/ws/customer")));
    const QString code = customer.next("visit").value(u"code").toString();
    Client console(service_.origin());
    ASSERT_TRUE(console.open(service_.ws("/ws/tech"), service_.cookie()));
    Client helper;
    ASSERT_TRUE(helper.open(service_.ws("/ws/helper")));
    helper.send({{"type", "hello"}, {"platform", "linux"}, {"version", "0.1.0"}});
    EXPECT_EQ(helper.next().value(u"type"), "need-code");
    helper.send({{"type", "code"}, {"code", code}});
    // The customer's page is told each state in turn, first waiting for a helper and then having
    // one.
    EXPECT_EQ(customer.next("state").value(u"state"), "waiting");
    EXPECT_EQ(customer.next("state").value(u"state"), "helper");
    console.send({{"type", "request"}, {"code", code}});
    // With no accounts there is no name of one to show, so the offer carries a general one.
    EXPECT_EQ(helper.next("offer").value(u"techName"), "Technician");
    helper.send({{"type", "decline"}});
    EXPECT_TRUE(customer.waitClosed());
    // Stopped before the folder is listed, so that something written only on the way out would be
    // seen as well.
    EXPECT_TRUE(service_.stop());
    EXPECT_EQ(QDir(folder_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList());
}

TEST(TechnicianCommandTest, RefusesWhatItCannotDo) {
    QTemporaryDir directory;
    const QString path = directory.filePath("technicians");
    const struct {
        QStringList arguments;
        QByteArray input;
        int status;
    } rows[] = {
        {{"remove", "ann", "--accounts", path}, {}, 2},  // no file yet
        {{"add", "ann", "Ann Weller", "--accounts", path}, "short\n", 2},
        {{"add", "ann", "Ann Weller", "--accounts", path}, "", 2},
        {{"add", "ann", "Ann Weller", "--accounts", path}, "long enough\n", 0},
        {{"add", "ann", "Ann Again", "--accounts", path}, "long enough\n", 2},
        {{"passwd", "bob", "--accounts", path}, "long enough\n", 2},
        {{"passwd", "ann", "--accounts", path}, "longer still\n", 0},
        {{"remove", "ann", "--accounts", path}, {}, 0},
        {{"remove", "ann", "--accounts", path}, {}, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.arguments.join(' ').toStdString());
        EXPECT_EQ(technician(row.arguments, row.input), row.status);
    }
}

}  // namespace
}  // namespace vornik::service
