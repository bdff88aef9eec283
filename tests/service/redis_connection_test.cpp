// The Redis client on the service's own event loop, against a redis-server of the test's own.
#include "server/redis_connection.h"

#include <memory>
#include <optional>
#include <vector>

#include <QTest>

#include <gtest/gtest.h>

#include "server/redis_address.h"
#include "support/redis_server.h"

namespace vornik::service {
namespace {

constexpr int timeoutMs = 10000;

using Kind = RedisReply::Kind;

class RedisConnectionTest : public testing::Test {
  protected:
    void SetUp() override {
        if (test::findProgram("redis-server").empty())
            GTEST_SKIP() << "redis-server is not installed";
        server_ = std::make_unique<test::RedisServer>();
        address_ = *readRedisAddress(QString::fromStdString(server_->url()));
    }

    // A connection that is up, whose changes of state are counted.
    std::unique_ptr<RedisConnection> connected(int& ups, int& downs) {
        auto connection = std::make_unique<RedisConnection>(
            address_, [&ups, &downs](bool up) { ++(up ? ups : downs); });
        EXPECT_TRUE(QTest::qWaitFor([&] { return connection->up(); }, timeoutMs));
        return connection;
    }

    std::optional<RedisReply> ask(RedisConnection& connection,
                                  const std::vector<QByteArray>& arguments) {
        bool answered = false;
        std::optional<RedisReply> answer;
        connection.command(arguments, [&](std::optional<RedisReply> reply) {
            answered = true;
            answer = std::move(reply);
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, timeoutMs));
        return answer;
    }

    std::unique_ptr<test::RedisServer> server_;
    RedisAddress address_;
};

TEST_F(RedisConnectionTest, AnswersEachCommandWithItsReply) {
    int ups = 0;
    int downs = 0;
    const auto connection = connected(ups, downs);
    struct Row {
        std::vector<QByteArray> command;
        Kind kind;
        QByteArray text;
        long long integer;
    };
    // The second reservation of one key finds it taken; bytes travel as they are.
    const std::vector<Row> rows = {
        {{"SET", "k", QByteArray("a\0b", 3), "NX", "PX", "60000"}, Kind::Status, "OK", 0},
        {{"SET", "k", "c", "NX", "PX", "60000"}, Kind::Nil, {}, 0},
        {{"GET", "k"}, Kind::String, QByteArray("a\0b", 3), 0},
        {{"INCR", "n"}, Kind::Integer, {}, 1},
        {{"NO-SUCH-COMMAND"}, Kind::Error, {}, 0},
    };
    for (const Row& row : rows) {
        const std::optional<RedisReply> reply = ask(*connection, row.command);
        ASSERT_TRUE(reply) << row.command.front().constData();
        EXPECT_EQ(reply->kind, row.kind) << row.command.front().constData();
        if (row.kind != Kind::Error) {
            EXPECT_EQ(reply->text, row.text);
        }
        EXPECT_EQ(reply->integer, row.integer);
    }
    const std::optional<RedisReply> list = ask(*connection, {"MGET", "k", "missing"});
    ASSERT_TRUE(list);
    ASSERT_EQ(list->elements.size(), 2U);
    EXPECT_EQ(list->elements[0].text, QByteArray("a\0b", 3));
    EXPECT_EQ(list->elements[1].kind, Kind::Nil);
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(downs, 0);
}

TEST_F(RedisConnectionTest, DeliversWhatIsPublishedOnItsChannels) {
    int ups = 0;
    int downs = 0;
    const auto commands = connected(ups, downs);
    const auto subscriber = connected(ups, downs);
    std::vector<QByteArray> heard;
    subscriber->subscribe("here", [&](const QByteArray& payload) { heard.push_back(payload); });
    // Published until the subscription is in place, which Redis confirms only to the subscriber.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            ask(*commands, {"PUBLISH", "here", "first"});
            return !heard.empty();
        },
        timeoutMs));
    ask(*commands, {"PUBLISH", "elsewhere", "not for us"});
    ask(*commands, {"PUBLISH", "here", QByteArray("\0last", 5)});
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return heard.back() == QByteArray("\0last", 5); }, timeoutMs));
    for (const QByteArray& payload : heard) EXPECT_NE(payload, "not for us");
}

// No command is taken for done while there is no Redis, and the link and its subscriptions
// come back by themselves.
TEST_F(RedisConnectionTest, AnswersNothingWithoutRedisAndRecoversWhenItIsBack) {
    int ups = 0;
    int downs = 0;
    const auto commands = connected(ups, downs);
    const auto subscriber = connected(ups, downs);
    std::vector<QByteArray> heard;
    subscriber->subscribe("here", [&](const QByteArray& payload) { heard.push_back(payload); });

    server_->stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return downs == 2; }, timeoutMs));
    EXPECT_FALSE(commands->up());
    EXPECT_FALSE(ask(*commands, {"SET", "k", "v"}));

    ASSERT_NO_THROW(server_->start());
    ASSERT_TRUE(QTest::qWaitFor([&] { return ups == 4; }, timeoutMs));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            ask(*commands, {"PUBLISH", "here", "again"});
            return !heard.empty();
        },
        timeoutMs));
    EXPECT_EQ(heard.front(), "again");
}

TEST_F(RedisConnectionTest, ConnectsOnceRedisStartsAfterIt) {
    server_->stop();
    int ups = 0;
    RedisConnection connection(address_, [&ups](bool up) { ups += up ? 1 : 0; });
    EXPECT_FALSE(ask(connection, {"PING"}));
    ASSERT_NO_THROW(server_->start());
    ASSERT_TRUE(QTest::qWaitFor([&] { return connection.up(); }, timeoutMs));
    const std::optional<RedisReply> pong = ask(connection, {"PING"});
    ASSERT_TRUE(pong);
    EXPECT_EQ(pong->text, "PONG");
    EXPECT_EQ(ups, 1);
}

TEST(RedisAddress, ReadsTcpAndUnixAddressesAndRefusesTheRest) {
    struct Row {
        const char* url;
        std::optional<RedisAddress> address;
    };
    const std::vector<Row> rows = {
        {"redis://127.0.0.1:6380", RedisAddress{"127.0.0.1", 6380, {}}},
        {"redis://redis.example", RedisAddress{"redis.example", 6379, {}}},
        {"redis://[::1]:7000/", RedisAddress{"::1", 7000, {}}},
        {"unix:///run/redis/redis.sock", RedisAddress{{}, 6379, "/run/redis/redis.sock"}},
        {"redis://user:secret@host", std::nullopt},
        {"redis://host/2", std::nullopt},
        {"redis://host?db=1", std::nullopt},
        {"unix://host/run/redis.sock", std::nullopt},
        {"http://host", std::nullopt},
        {"host:6379", std::nullopt},
        {"", std::nullopt},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(readRedisAddress(QString::fromLatin1(row.url)), row.address) << row.url;
    }
}

}  // namespace
}  // namespace vornik::service
