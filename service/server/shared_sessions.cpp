#include "server/shared_sessions.h"

#include <utility>

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>

namespace vornik::service {

namespace {

const QByteArray madeChannel = "vornik:sessions-made";
const QByteArray endedChannel = "vornik:sessions-ended";
const QByteArray keyPrefix = "vornik:session:";

// Every instance's sessions at most, each instance keeping a thousand.
constexpr std::size_t mirrorCapacity = 20000;

// The session and the time it has left, in one step, so that a session read is never kept
// longer than Redis keeps it.
const QByteArray lookUpScript = R"(
local session = redis.call('GET', KEYS[1])
if session == false then return false end
return {session, redis.call('PTTL', KEYS[1])})";

// Deleted and told in one step, so that an end sent again is sent whole.
const QByteArray removeScript = R"(
redis.call('DEL', KEYS[1])
redis.call('PUBLISH', ARGV[1], ARGV[2])
return 1)";

// ARGV: the cursor, the keys' pattern, how many to look at. Returns the next cursor, then the
// key, the session and the time it has left of each session found.
const QByteArray readScript = R"(
local step = redis.call('SCAN', ARGV[1], 'MATCH', ARGV[2], 'COUNT', ARGV[3])
local found = {step[1]}
for _, key in ipairs(step[2]) do
  local session = redis.call('GET', key)
  local left = redis.call('PTTL', key)
  if session and left > 0 then
    table.insert(found, key)
    table.insert(found, session)
    table.insert(found, left)
  end
end
return found)";

std::optional<SharedSessions::Stored> parsed(const QByteArray& fields,
                                             std::chrono::milliseconds left) {
    const QJsonObject read = QJsonDocument::fromJson(fields).object();
    if (!read.value(u"login").isString() || left <= std::chrono::milliseconds(0)) {
        return std::nullopt;
    }
    return SharedSessions::Stored{read.value(u"login").toString(), read.value(u"name").toString(),
                                  left};
}

std::optional<SharedSessions::Stored> parsed(const RedisReply& reply) {
    if (reply.kind != RedisReply::Kind::Array || reply.elements.size() != 2) return std::nullopt;
    return parsed(reply.elements[0].text, std::chrono::milliseconds(reply.elements[1].integer));
}

std::chrono::steady_clock::time_point now() {
    return std::chrono::steady_clock::now();
}

}  // namespace

SharedSessions::SharedSessions(RedisConnection& commands, RedisConnection& subscriber)
    : commands_(commands), subscriber_(subscriber), mirror_(mirrorCapacity) {
    subscriber_.subscribe(madeChannel, [this](const QByteArray& payload) { heardMade(payload); });
    subscriber_.subscribe(endedChannel, [this](const QByteArray& key) {
        mirror_.drop(key);
        if (ended_) ended_(key);
    });
}

QByteArray SharedSessions::redisKey(const QByteArray& key) {
    return keyPrefix + key;
}

void SharedSessions::store(const QByteArray& key, const Stored& session) {
    mirror_.hold(key, session.login, now() + session.left, now());
    const QByteArray fields =
        QJsonDocument(QJsonObject{{"login", session.login}, {"name", session.name}})
            .toJson(QJsonDocument::Compact);
    const QByteArray left = QByteArray::number(static_cast<qlonglong>(session.left.count()));
    commands_.command({"SET", redisKey(key), fields, "PX", left});
    commands_.command({"PUBLISH", madeChannel, key + ' ' + left + ' ' + fields});
}

void SharedSessions::heardMade(const QByteArray& payload) {
    const QList<QByteArray> parts = payload.split(' ');
    if (parts.size() < 3) return;
    const QByteArray& key = parts[0];
    const std::chrono::milliseconds left(parts[1].toLongLong());
    const std::optional<Stored> made = parsed(payload.mid(key.size() + parts[1].size() + 2), left);
    if (made) mirror_.hold(key, made->login, now() + made->left, now());
}

void SharedSessions::lookUp(const QByteArray& key, Found found, std::function<void()> noAnswer) {
    commands_.command({"EVAL", lookUpScript, "1", redisKey(key)},
                      [this, key, found = std::move(found),
                       noAnswer = std::move(noAnswer)](const std::optional<RedisReply>& reply) {
                          if (!reply || reply->isError()) {
                              noAnswer();
                              return;
                          }
                          const std::optional<Stored> stored = parsed(*reply);
                          if (stored) mirror_.hold(key, stored->login, now() + stored->left, now());
                          found(stored);
                      });
}

void SharedSessions::remove(const QByteArray& key) {
    // Only an end of a session known here is worth keeping for later: unknown cookies sent to
    // sign out while Redis is away must not fill the memory.
    if (mirror_.login(key, now())) unsent_.insert(key);
    mirror_.drop(key);
    sendRemoval(key);
}

void SharedSessions::sendRemoval(const QByteArray& key) {
    commands_.command({"EVAL", removeScript, "1", redisKey(key), endedChannel, key},
                      [this, key](const std::optional<RedisReply>& reply) {
                          if (reply && !reply->isError()) unsent_.erase(key);
                      });
}

void SharedSessions::linkUp() {
    for (const QByteArray& key : unsent_) sendRemoval(key);
    // After the ends on the same connection, so that it no longer finds them.
    mirror_.beginReading();
    readFrom("0", ++reading_);
}

void SharedSessions::readFrom(const QByteArray& cursor, std::uint64_t reading) {
    commands_.command({"EVAL", readScript, "0", cursor, keyPrefix + '*', "500"},
                      [this, reading](const std::optional<RedisReply>& reply) {
                          // One overtaken or cut short leaves the mirror as it was, to be read
                          // again at the next link.
                          if (reading == reading_ && reply) readStep(*reply, reading);
                      });
}

void SharedSessions::readStep(const RedisReply& step, std::uint64_t reading) {
    if (step.kind != RedisReply::Kind::Array || step.elements.size() % 3 != 1) return;
    for (std::size_t i = 1; i + 2 < step.elements.size(); i += 3) {
        const std::optional<Stored> stored = parsed(
            step.elements[i + 1].text, std::chrono::milliseconds(step.elements[i + 2].integer));
        if (!stored) continue;
        mirror_.read(step.elements[i].text.mid(keyPrefix.size()), stored->login,
                     now() + stored->left, now());
    }
    const QByteArray& next = step.elements.front().text;
    if (next != "0") {
        readFrom(next, reading);
        return;
    }
    mirror_.endReading();
    if (read_) read_();
}

}  // namespace vornik::service
