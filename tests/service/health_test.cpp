// The /health route that a proxy in front of several instances checks.
#include <memory>

#include <QHttpServerResponse>
#include <QNetworkReply>

#include "server/health.h"
#include "support/service_fixture.h"

namespace vornik::service {
namespace {

// Only a spare place together with a link that is Up or Off gives 200; Off counts as working,
// since an instance may run without Redis. When an instance is both full and cut off, "full" wins
// over "refusing", as the last row shows. Bodies are compared byte for byte, so the order of the
// keys and the missing spaces are part of what is checked.
TEST(HealthResponseTest, TakesNewVisitsOnlyWithRoomAndAWorkingLink) {
    struct Row {
        Health health;
        QHttpServerResponse::StatusCode status;
        QByteArray body;
    };
    using Status = QHttpServerResponse::StatusCode;
    const Row rows[] = {
        {{false, RedisLink::Off}, Status::Ok, R"({"state":"serving","redis":"off"})"},
        {{false, RedisLink::Up}, Status::Ok, R"({"state":"serving","redis":"up"})"},
        {{false, RedisLink::Down},
         Status::ServiceUnavailable,
         R"({"state":"refusing","redis":"down"})"},
        {{true, RedisLink::Off}, Status::ServiceUnavailable, R"({"state":"full","redis":"off"})"},
        {{true, RedisLink::Up}, Status::ServiceUnavailable, R"({"state":"full","redis":"up"})"},
        {{true, RedisLink::Down}, Status::ServiceUnavailable, R"({"state":"full","redis":"down"})"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.body.toStdString());
        const QHttpServerResponse response = healthResponse(row.health);
        EXPECT_EQ(response.statusCode(), row.status);
        EXPECT_EQ(response.data(), row.body);
        EXPECT_EQ(response.mimeType(), "application/json");
    }
}

// A reply that never got an HTTP answer has no such attribute, and toInt() then gives 0, which
// matches none of the expected statuses.
int status(const QNetworkReply& reply) {
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

TEST(HealthRouteTest, AnswersGetOnly) {
    ServiceProcess service(60);
    ASSERT_TRUE(service.running());
    const std::unique_ptr<QNetworkReply> got = service.fetch(service.http("/health"));
    EXPECT_EQ(status(*got), 200);
    EXPECT_EQ(got->header(QNetworkRequest::ContentTypeHeader).toString(), "application/json");
    EXPECT_EQ(got->rawHeader("Cache-Control"), "no-store");
    EXPECT_EQ(got->readAll(), R"({"state":"serving","redis":"off"})");

    const std::unique_ptr<QNetworkReply> posted = service.fetch(
        service.http("/health"), QSslConfiguration::defaultConfiguration(), {}, QByteArray("x"));
    // The route exists for GET alone, so another method ends as an unknown path, and the body must
    // carry nothing of the health state.
    EXPECT_EQ(status(*posted), 404);
    EXPECT_FALSE(posted->readAll().contains("state"));
}

// The check's own connection counts towards the limit. With a limit of 1 the request itself takes
// the last place and is told 503; with 2 one place is left and the answer is 200.
TEST(HealthRouteTest, SaysFullWhenTheCheckTookTheLastConnection) {
    struct Row {
        const char* maxConnections;
        int status;
        QByteArray state;
    };
    const Row rows[] = {
        {"1", 503, R"("state":"full")"},
        {"2", 200, R"("state":"serving")"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.maxConnections);
        // The limit is a start argument, so each row needs a process of its own.
        ServiceProcess service(60, {"--max-connections", row.maxConnections});
        ASSERT_TRUE(service.running());
        const std::unique_ptr<QNetworkReply> reply = service.fetch(service.http("/health"));
        EXPECT_EQ(status(*reply), row.status);
        EXPECT_TRUE(reply->readAll().contains(row.state));
    }
}

}  // namespace
}  // namespace vornik::service
