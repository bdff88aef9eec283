// The numbers that several instances reserve in one Redis, against a redis-server of the
// test's own.
#include "server/visit_directory.h"

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include <QRandomGenerator>
#include <QTest>

#include <gtest/gtest.h>

#include "server/redis_address.h"
#include "support/redis_server.h"

namespace vornik::service {
namespace {

constexpr int timeoutMs = 10000;
// Long enough that no reservation runs out during a test, and the upper bound for the remaining
// lifetimes checked below.
constexpr std::chrono::milliseconds expiry{60000};

class VisitDirectoryTest : public testing::Test {
  protected:
    void SetUp() override {
        // Skipping returns from SetUp with both pointers still null; the test body does not run
        // then.
        if (test::findProgram("redis-server").empty())
            GTEST_SKIP() << "redis-server is not installed";
        server_ = std::make_unique<test::RedisServer>();
        redis_ = connect();
    }

    // Waits in the event loop until the link is up, since a command needs a working connection. A
    // timeout is recorded as a failure, but the connection is still returned.
    std::unique_ptr<RedisConnection> connect() const {
        auto connection = std::make_unique<RedisConnection>(
            *readRedisAddress(QString::fromStdString(server_->url())), nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return connection->up(); }, timeoutMs));
        return connection;
    }

    // Turns the callback of command() into a plain result by running the event loop until it has
    // been called. The separate flag is needed because an empty reply is an answer too.
    std::optional<RedisReply> ask(const std::vector<QByteArray>& arguments) {
        bool answered = false;
        std::optional<RedisReply> answer;
        redis_->command(arguments, [&](std::optional<RedisReply> reply) {
            answered = true;
            answer = std::move(reply);
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, timeoutMs));
        return answer;
    }

    // A key that does not exist gives an empty text, which the tests read as a free number; a
    // missing reply gets a text of its own so that the two are not confused.
    QByteArray holder(const QString& code) {
        const std::optional<RedisReply> reply = ask({"GET", VisitDirectory::key(code)});
        return reply ? reply->text : QByteArray("(no answer)");
    }

    // What one reservation from these candidates answers.
    std::optional<QString> reserved(VisitDirectory& directory, std::deque<QString> candidates) {
        bool answered = false;
        std::optional<QString> answer;
        // The candidates are handed out in order, one for each try. There must be at least as many
        // as the directory asks for, because front() of an empty deque is undefined.
        directory.reserve(
            [&candidates] {
                QString next = candidates.front();
                candidates.pop_front();
                return next;
            },
            [&](std::optional<QString> code) {
                answered = true;
                answer = std::move(code);
            });
        EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, timeoutMs));
        return answer;
    }

    std::unique_ptr<test::RedisServer> server_;
    std::unique_ptr<RedisConnection> redis_;
};

TEST_F(VisitDirectoryTest, GivesThreeInstancesDistinctNumbers) {
    // Three instances draw 6000 numbers from a million, so about 18 draws (6000 * 5999 / 2 /
    // 1000000) should hit a number already taken. The test therefore exercises the second try as
    // well as the first.
    constexpr int perInstance = 2000;
    std::vector<std::unique_ptr<RedisConnection>> links;
    std::vector<std::unique_ptr<VisitDirectory>> directories;
    std::vector<std::vector<QString>> numbers(3);
    int failed = 0;
    for (int i = 0; i < 3; ++i) {
        links.push_back(connect());
        directories.push_back(std::make_unique<VisitDirectory>(
            *links.back(), QByteArray::number(i), expiry, [](const QString&) { return true; }));
    }
    // Padding keeps every number six digits long: 42 becomes "000042".
    const auto random = [] {
        return QString::number(QRandomGenerator::global()->bounded(1000000))
            .rightJustified(6, u'0');
    };
    // All at once, so that the instances' requests interleave in Redis.
    for (int n = 0; n < perInstance; ++n) {
        for (int i = 0; i < 3; ++i) {
            directories[static_cast<std::size_t>(i)]->reserve(
                random, [&numbers, &failed, i](std::optional<QString> code) {
                    if (code) {
                        numbers[static_cast<std::size_t>(i)].push_back(*code);
                    } else {
                        ++failed;
                    }
                });
        }
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Failures count as answers, so that a refused reservation ends the wait and shows up
            // in the next check instead of as a timeout.
            std::size_t answered = static_cast<std::size_t>(failed);
            for (const auto& mine : numbers) answered += mine.size();
            return answered == 3 * perInstance;
        },
        timeoutMs));
    EXPECT_EQ(failed, 0);
    std::set<QString> distinct;
    for (int i = 0; i < 3; ++i) {
        const std::vector<QString>& mine = numbers[static_cast<std::size_t>(i)];
        distinct.insert(mine.begin(), mine.end());
        EXPECT_EQ(holder(mine.front()), QByteArray::number(i));
    }
    // The set drops duplicates, so its size reaches 6000 only if no two instances, and no two
    // calls of one instance, got the same number.
    EXPECT_EQ(distinct.size(), std::size_t{3 * perInstance});
}

TEST_F(VisitDirectoryTest, PassesOverNumbersThatAreTaken) {
    VisitDirectory directory(*redis_, "mine", expiry, [](const QString&) { return true; });
    ask({"SET", VisitDirectory::key("000001"), "other"});
    EXPECT_EQ(reserved(directory, {"000001", "000002"}), QString("000002"));
    EXPECT_EQ(holder("000001"), "other");
    EXPECT_EQ(holder("000002"), "mine");
    const std::optional<RedisReply> left = ask({"PTTL", VisitDirectory::key("000002")});
    ASSERT_TRUE(left);
    // Redis answers PTTL with -1 for a key without expiry and -2 for a missing key, so a positive
    // value rules out both.
    EXPECT_GT(left->integer, 0);
    EXPECT_LE(left->integer, expiry.count());

    // A few tries, then the page is refused rather than kept waiting.
    std::deque<QString> taken(20, QStringLiteral("000001"));
    EXPECT_FALSE(reserved(directory, taken));
}

TEST_F(VisitDirectoryTest, ReservesNothingWithoutRedis) {
    VisitDirectory directory(*redis_, "mine", expiry, [](const QString&) { return true; });
    server_->stop();
    // The connection has to notice the loss first; otherwise the reservation could still be sent
    // over a link believed to be up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !redis_->up(); }, timeoutMs));
    EXPECT_FALSE(reserved(directory, {"000001"}));
}

// Open visits keep their numbers, even when Redis lost them; ended ones give theirs back,
// but never a number another instance holds by now.
TEST_F(VisitDirectoryTest, KeepsTheNumbersOfOpenVisitsAndFreesTheRest) {
    std::set<QString> open{"000001", "000002", "000003"};
    // The predicate holds a reference to the set, so erasing a number later ends that visit in the
    // directory's eyes. 000004 is reserved but was never in the set.
    VisitDirectory directory(*redis_, "mine", expiry,
                             [&open](const QString& code) { return open.contains(code); });
    for (const char* code : {"000001", "000002", "000003", "000004"}) {
        ASSERT_TRUE(reserved(directory, {QString::fromLatin1(code)}));
    }
    // Three upsets before the refresh: 000002 is lost, 000003 ends here while another instance
    // holds it, and 000001 gets a lifetime far above `expiry`, so that the last check can tell
    // whether the refresh set it anew.
    ask({"DEL", VisitDirectory::key("000002")});
    ask({"SET", VisitDirectory::key("000003"), "other"});
    open.erase("000003");
    ask({"PEXPIRE", VisitDirectory::key("000001"), "1000000000"});
    // No wait follows, because the directory and ask() share one connection and Redis handles the
    // commands of a connection in order.
    directory.refresh();
    const struct {
        const char* code;
        QByteArray holder;
    } rows[] = {
        {"000001", "mine"},
        {"000002", "mine"},
        {"000003", "other"},
        {"000004", ""},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(holder(QString::fromLatin1(row.code)), row.holder) << row.code;
    }
    const std::optional<RedisReply> left = ask({"PTTL", VisitDirectory::key("000001")});
    ASSERT_TRUE(left);
    EXPECT_LE(left->integer, expiry.count());
}

}  // namespace
}  // namespace vornik::service
