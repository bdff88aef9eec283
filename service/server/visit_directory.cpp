/*
 * Reserves visit numbers in Redis and keeps the reservations alive from a timer. A reservation
 * tries candidates until a SET NX succeeds, and the number then joins `reserved_`, the set that
 * each refresh walks. For every number there, refresh asks `isOpen_` and sends the script that
 * either extends the key or deletes it. Both scripts compare the holder with this instance's id
 * first, so another instance's key is left alone.
 */
#include "server/visit_directory.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace vornik::service {

namespace {

// Six-digit numbers drawn at random collide rarely; a few tries find a free one unless the
// instances together hold nearly all of them.
constexpr int tries = 8;

// Kept only while the key is still this instance's: after an outage it may have gone, and is
// then taken again, or another instance may have it, which is left alone.
const QByteArray keepScript = R"(
local holder = redis.call('GET', KEYS[1])
if holder == false then return redis.call('SET', KEYS[1], ARGV[1], 'PX', ARGV[2]) and 1 or 0 end
if holder == ARGV[1] then return redis.call('PEXPIRE', KEYS[1], ARGV[2]) end
return 0)";

// Comparing and deleting in one script leaves no gap in which the key could expire and be taken by
// another instance before the DEL.
const QByteArray freeScript = R"(
if redis.call('GET', KEYS[1]) == ARGV[1] then return redis.call('DEL', KEYS[1]) end
return 0)";

}  // namespace

VisitDirectory::VisitDirectory(RedisConnection& redis, QByteArray instance,
                               std::chrono::milliseconds expiry, IsOpen isOpen)
    : redis_(redis),
      instance_(std::move(instance)),
      expiryMs_(QByteArray::number(static_cast<qlonglong>(expiry.count()))),
      isOpen_(std::move(isOpen)) {
    // With a 60 s expiry this fires every 20 s, so a key outlives a missed refresh. The floor of 1
    // ms matters for an expiry under 3 ms, where the division gives 0 and the timer would fire on
    // every pass of the event loop.
    refresh_.setInterval(std::max(expiry / 3, std::chrono::milliseconds(1)));
    QObject::connect(&refresh_, &QTimer::timeout, &context_, [this] { refresh(); });
    refresh_.start();
}

QByteArray VisitDirectory::key(const QString& code) {
    return QByteArrayLiteral("vornik:visit:") + code.toLatin1();
}

void VisitDirectory::reserve(Candidate candidate, Reserved done) {
    attempt(std::move(candidate), std::move(done), tries);
}

void VisitDirectory::attempt(Candidate candidate, Reserved done, int triesLeft) {
    // Asked anew on each attempt, so a retry can bring a different number.
    const QString code = candidate();
    redis_.command({"SET", key(code), instance_, "NX", "PX", expiryMs_},
                   [this, code, candidate = std::move(candidate), done = std::move(done),
                    triesLeft](std::optional<RedisReply> reply) mutable {
                       if (!reply || reply->isError()) {
                           // SET answers with the status OK when it took the key, and with nil
                           // when NX found it held; only the second case is worth another
                           // candidate.
                           done(std::nullopt);
                       } else if (reply->kind == RedisReply::Kind::Status) {
                           reserved_.insert(code);
                           done(code);
                       } else if (triesLeft > 1) {
                           // Counts down from `tries`, so the eighth taken candidate, reached with
                           // triesLeft at 1, ends the search.
                           attempt(std::move(candidate), std::move(done), triesLeft - 1);
                       } else {
                           done(std::nullopt);
                       }
                   });
}

void VisitDirectory::owner(const QString& code,
                           std::function<void(std::optional<QByteArray>)> done) {
    redis_.command({"GET", key(code)},
                   [done = std::move(done)](const std::optional<RedisReply>& reply) {
                       if (!reply || reply->isError()) {
                           done(std::nullopt);
                       } else {
                           done(reply->text);
                       }
                   });
}

void VisitDirectory::refresh() {
    // While Redis is down `reserved_` stays as it is, so numbers whose visits end meanwhile are
    // still freed by a later refresh.
    if (!redis_.up()) return;
    std::vector<QString> ended;
    for (const QString& code : reserved_) {
        const bool open = isOpen_(code);
        redis_.command(
            {"EVAL", open ? keepScript : freeScript, "1", key(code), instance_, expiryMs_});
        // Collected and erased after the loop, because erasing the current element would break the
        // iteration over the set. The reply is not awaited: should the delete get lost, the key
        // still expires by itself.
        if (!open) ended.push_back(code);
    }
    for (const QString& code : ended) reserved_.erase(code);
}

}  // namespace vornik::service
