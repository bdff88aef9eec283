#include "server/shared_visit_list.h"

#include <utility>

#include <QJsonDocument>

#include "rules/protocol.h"
#include "server/instance_bus.h"

namespace vornik::service {

namespace {

const QByteArray listKey = "vornik:visit-list";
const QByteArray changesChannel = "vornik:visit-list-changes";

// ARGV: this instance, the prefix of the liveness keys. Returns the other live instances'
// entries.
const QByteArray othersScript = R"(
local entries = {}
local all = redis.call('HGETALL', KEYS[1])
for i = 1, #all, 2 do
  local entry = cjson.decode(all[i + 1])
  if redis.call('EXISTS', ARGV[2] .. entry.owner) == 0 then
    redis.call('HDEL', KEYS[1], all[i])
  elseif entry.owner ~= ARGV[1] then
    table.insert(entries, all[i + 1])
  end
end
return entries)";

QByteArray compact(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

}  // namespace

SharedVisitList::SharedVisitList(RedisConnection& commands, RedisConnection& subscriber,
                                 QByteArray self)
    : commands_(commands), subscriber_(subscriber), self_(std::move(self)) {}

void SharedVisitList::publish(const QJsonObject& change) {
    const QString type = change.value(u"type").toString();
    if (type == QLatin1String(protocol::type::visitRemoved)) {
        commands_.command({"HDEL", listKey, change.value(u"code").toString().toUtf8()});
    } else {
        const QString code = change.value(u"visit").toObject().value(u"code").toString();
        commands_.command({"HSET", listKey, code.toUtf8(),
                           compact({{"owner", QString::fromLatin1(self_)}, {"change", change}})});
    }
    commands_.command({"PUBLISH", changesChannel, self_ + ' ' + compact(change)});
}

void SharedVisitList::onChange(
    std::function<void(const QByteArray& from, const QJsonObject& change)> heard) {
    subscriber_.subscribe(
        changesChannel, [this, heard = std::move(heard)](const QByteArray& payload) {
            const qsizetype space = payload.indexOf(' ');
            if (space < 0 || payload.left(space) == self_) return;
            heard(payload.left(space), QJsonDocument::fromJson(payload.mid(space + 1)).object());
        });
}

void SharedVisitList::others(std::function<void(const std::vector<QJsonObject>& changes)> done) {
    commands_.command(
        {"EVAL", othersScript, "1", listKey, self_, InstanceBus::aliveKey({})},
        [done = std::move(done)](const std::optional<RedisReply>& reply) {
            if (!reply || reply->kind != RedisReply::Kind::Array) return;
            std::vector<QJsonObject> changes;
            for (const RedisReply& entry : reply->elements) {
                changes.push_back(
                    QJsonDocument::fromJson(entry.text).object().value(u"change").toObject());
            }
            done(changes);
        });
}

}  // namespace vornik::service
