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

// ARGV: this instance, the places it holds at the address, the hash's expiry.
const QByteArray restateScript = R"(
if tonumber(ARGV[2]) > 0 then
  redis.call('HSET', KEYS[1], ARGV[1], ARGV[2])
  redis.call('PEXPIRE', KEYS[1], ARGV[3])
else
  redis.call('HDEL', KEYS[1], ARGV[1])
end
return 0)";

// Only an address whose every helper outlived a day loses its count to this, and then merely
// counts fewer helpers than it holds.
const QByteArray hashExpiryMs = "86400000";

}  // namespace

HelperPlaces::Place::Place(HelperPlaces& places, QByteArray key)
    : places_(&places), key_(std::move(key)) {}

HelperPlaces::Place::~Place() {
    giveBack();
}

HelperPlaces::Place::Place(Place&& other) noexcept
    : places_(std::exchange(other.places_, nullptr)), key_(std::move(other.key_)) {}

HelperPlaces::Place& HelperPlaces::Place::operator=(Place&& other) noexcept {
    if (this != &other) {
        giveBack();
        places_ = std::exchange(other.places_, nullptr);
        key_ = std::move(other.key_);
    }
    return *this;
}

void HelperPlaces::Place::giveBack() {
    if (places_ == nullptr) return;
    std::exchange(places_, nullptr)->giveBack(key_);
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
            // A script whose answer the link lost may have counted a place all the same.
            settled(hash, reply.has_value());
            if (!reply || reply->kind != RedisReply::Kind::Integer || reply->integer != 1) {
                done(std::nullopt);
                return;
            }
            ++held_[hash];
            done(Place(*this, hash));
        });
}

void HelperPlaces::linkUp() {
    for (const auto& [hash, count] : held_) {
        redis_.command(
            {"EVAL", restateScript, "1", hash, instance_, QByteArray::number(count), hashExpiryMs},
            [this, hash = hash](const std::optional<RedisReply>& reply) {
                settled(hash, reply.has_value());
            });
    }
}

void HelperPlaces::giveBack(const QByteArray& hash) {
    --held_[hash];
    redis_.command(
        {"EVAL", giveBackScript, "1", hash, instance_},
        [this, hash](const std::optional<RedisReply>& reply) { settled(hash, reply.has_value()); });
}

void HelperPlaces::settled(const QByteArray& hash, bool answered) {
    if (!answered) {
        held_.try_emplace(hash, 0);
        return;
    }
    // Commands go in order on the one link, so an answer after a lost command comes after the
    // count stated again at link-up: Redis then counts what this instance holds.
    if (const auto found = held_.find(hash); found != held_.end() && found->second == 0) {
        held_.erase(found);
    }
}

}  // namespace vornik::service
