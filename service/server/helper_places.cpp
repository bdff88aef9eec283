#include "server/helper_places.h"

#include <utility>

#include "server/instance_bus.h"

namespace vornik::service {

namespace {

// ARGV: this instance, the cap, the hash's expiry, the prefix of the liveness keys.
const QByteArray takeScript = R"(
local total = 0
local counts = redis.call('HGETALL', KEYS[1])
for i = 1, #counts, 2 do
  local instance = counts[i]
  if instance ~= ARGV[1] and redis.call('EXISTS', ARGV[4] .. instance) == 0 then
    redis.call('HDEL', KEYS[1], instance)
  else
    total = total + tonumber(counts[i + 1])
  end
end
if total >= tonumber(ARGV[2]) then return 0 end
redis.call('HINCRBY', KEYS[1], ARGV[1], 1)
redis.call('PEXPIRE', KEYS[1], ARGV[3])
return 1)";

// A Redis that restarted empty may have no count to lower.
const QByteArray giveBackScript = R"(
if redis.call('HINCRBY', KEYS[1], ARGV[1], -1) <= 0 then redis.call('HDEL', KEYS[1], ARGV[1]) end
return 0)";

// Only an address whose every helper outlived a day loses its count to this, and then merely
// counts fewer helpers than it holds.
const QByteArray hashExpiryMs = "86400000";

}  // namespace

HelperPlaces::Place::Place(RedisConnection& redis, QByteArray key, QByteArray instance)
    : redis_(&redis), key_(std::move(key)), instance_(std::move(instance)) {}

HelperPlaces::Place::~Place() {
    giveBack();
}

HelperPlaces::Place::Place(Place&& other) noexcept
    : redis_(std::exchange(other.redis_, nullptr)),
      key_(std::move(other.key_)),
      instance_(std::move(other.instance_)) {}

HelperPlaces::Place& HelperPlaces::Place::operator=(Place&& other) noexcept {
    if (this != &other) {
        giveBack();
        redis_ = std::exchange(other.redis_, nullptr);
        key_ = std::move(other.key_);
        instance_ = std::move(other.instance_);
    }
    return *this;
}

void HelperPlaces::Place::giveBack() {
    if (redis_ == nullptr) return;
    redis_->command({"EVAL", giveBackScript, "1", key_, instance_});
    redis_ = nullptr;
}

HelperPlaces::HelperPlaces(RedisConnection& redis, QByteArray instance)
    : redis_(redis), instance_(std::move(instance)) {}

QByteArray HelperPlaces::key(const QString& source) {
    return QByteArrayLiteral("vornik:helpers:") + source.toUtf8();
}

void HelperPlaces::take(const QString& source, int cap,
                        std::function<void(std::optional<Place>)> done) {
    const QByteArray hash = key(source);
    redis_.command(
        {"EVAL", takeScript, "1", hash, instance_, QByteArray::number(cap), hashExpiryMs,
         InstanceBus::aliveKey({})},
        [this, hash, done = std::move(done)](const std::optional<RedisReply>& reply) {
            if (!reply || reply->kind != RedisReply::Kind::Integer || reply->integer != 1) {
                done(std::nullopt);
                return;
            }
            done(Place(redis_, hash, instance_));
        });
}

}  // namespace vornik::service
