#include "server/shared_sessions.h"

#include <utility>

#include <QJsonDocument>
#include <QJsonObject>

namespace vornik::service {

namespace {

const QByteArray endedChannel = "vornik:sessions-ended";

// The session and the time it has left, in one step, so that a session read is never kept
// longer than Redis keeps it.
const QByteArray lookUpScript = R"(
local session = redis.call('GET', KEYS[1])
if session == false then return false end
return {session, redis.call('PTTL', KEYS[1])})";

std::optional<SharedSessions::Stored> parsed(const RedisReply& reply) {
    if (reply.kind != RedisReply::Kind::Array || reply.elements.size() != 2) return std::nullopt;
    const QJsonObject fields = QJsonDocument::fromJson(reply.elements[0].text).object();
    const std::chrono::milliseconds left(reply.elements[1].integer);
    if (!fields.value(u"login").isString() || left <= std::chrono::milliseconds(0)) {
        return std::nullopt;
    }
    return SharedSessions::Stored{fields.value(u"login").toString(),
                                  fields.value(u"name").toString(), left};
}

}  // namespace

SharedSessions::SharedSessions(RedisConnection& commands, RedisConnection& subscriber)
    : commands_(commands), subscriber_(subscriber) {}

QByteArray SharedSessions::redisKey(const QByteArray& key) {
    return QByteArrayLiteral("vornik:session:") + key;
}

void SharedSessions::store(const QByteArray& key, const Stored& session) {
    const QByteArray fields =
        QJsonDocument(QJsonObject{{"login", session.login}, {"name", session.name}})
            .toJson(QJsonDocument::Compact);
    commands_.command({"SET", redisKey(key), fields, "PX",
                       QByteArray::number(static_cast<qlonglong>(session.left.count()))});
}

void SharedSessions::lookUp(const QByteArray& key, Found found, std::function<void()> noAnswer) {
    commands_.command({"EVAL", lookUpScript, "1", redisKey(key)},
                      [found = std::move(found),
                       noAnswer = std::move(noAnswer)](const std::optional<RedisReply>& reply) {
                          if (!reply || reply->isError()) {
                              noAnswer();
                          } else {
                              found(parsed(*reply));
                          }
                      });
}

void SharedSessions::remove(const QByteArray& key) {
    commands_.command({"DEL", redisKey(key)});
    commands_.command({"PUBLISH", endedChannel, key});
}

void SharedSessions::onEnded(std::function<void(const QByteArray& key)> ended) {
    subscriber_.subscribe(endedChannel, std::move(ended));
}

}  // namespace vornik::service
