/*
 * Keeps a Redis hash of visit entries in step with the changes published about them, and remembers
 * which visits of other instances were heard of. A change made here goes to the hash and then to
 * the channel. Other instances' changes arrive either one by one through `onChange` or all
 * together through `others`, and both ways pass through `heardOf`, which updates `listed_`.
 * `forget` later turns that record into removals for an instance that is gone.
 */
#include "server/shared_visit_list.h"

#include <utility>

#include <QJsonDocument>

#include "rules/outgoing.h"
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

// A removal carries the visit's code at its top level, any other change carries it inside `visit`.
// The entry wraps the change with its owner, so that a reader can tell whose it is and whether
// that instance still lives.
void SharedVisitList::publish(const QJsonObject& change) {
    const QString type = change.value(u"type").toString();
    if (type == QLatin1String(protocol::type::visitRemoved)) {
        commands_.command({"HDEL", listKey, change.value(u"code").toString().toUtf8()});
    } else {
        const QString code = change.value(u"visit").toObject().value(u"code").toString();
        commands_.command({"HSET", listKey, code.toUtf8(),
                           compact({{"owner", QString::fromLatin1(self_)}, {"change", change}})});
    }
    // Sent after the hash command on the same link, so whoever hears the change finds the hash
    // already updated.
    commands_.command({"PUBLISH", changesChannel, self_ + ' ' + compact(change)});
}

void SharedVisitList::onChange(
    std::function<void(const QByteArray& from, const QJsonObject& change)> heard) {
    subscriber_.subscribe(
        changesChannel, [this, heard = std::move(heard)](const QByteArray& payload) {
            const qsizetype space = payload.indexOf(' ');
            // Redis delivers a publication to its sender too, so this instance's own changes are
            // dropped here. Only the first space divides, since the JSON after it may hold spaces
            // in its strings.
            if (space < 0 || payload.left(space) == self_) return;
            const QByteArray from = payload.left(space);
            const QJsonObject change = QJsonDocument::fromJson(payload.mid(space + 1)).object();
            // Recorded before the listener runs, so `listedInstances` and `forget` already count
            // this change if the listener calls them.
            heardOf(from, change);
            heard(from, change);
        });
}

void SharedVisitList::others(std::function<void(const std::vector<QJsonObject>& changes)> done) {
    // An empty id gives the bare prefix, to which the script adds each entry's owner. HGETALL
    // returns fields and values in turn, hence the script's step of 2: `all[i]` is the visit's
    // code and `all[i + 1]` its JSON. Redis runs the script as one step, so no entry changes
    // between the check and the deletion.
    commands_.command({"EVAL", othersScript, "1", listKey, self_, InstanceBus::aliveKey({})},
                      [this, done = std::move(done)](const std::optional<RedisReply>& reply) {
                          // An error reply is not an array and also leaves `done` uncalled. With
                          // no other visits the array is empty and `done` hears an empty list.
                          if (!reply || reply->kind != RedisReply::Kind::Array) return;
                          std::vector<QJsonObject> changes;
                          for (const RedisReply& entry : reply->elements) {
                              const QJsonObject read = QJsonDocument::fromJson(entry.text).object();
                              changes.push_back(read.value(u"change").toObject());
                              heardOf(read.value(u"owner").toString().toLatin1(), changes.back());
                          }
                          done(changes);
                      });
}

// Keeps the rule that an instance is in `listed_` only while it has at least one visit there. The
// codes form a set, so hearing of a visit both from the channel and from `others` counts it once.
void SharedVisitList::heardOf(const QByteArray& owner, const QJsonObject& change) {
    if (change.value(u"type").toString() == QLatin1String(protocol::type::visitRemoved)) {
        const auto found = listed_.find(owner);
        if (found == listed_.end()) return;
        found->second.erase(change.value(u"code").toString());
        // If an owner's only code is 12 and 12 is removed, the owner goes too; otherwise
        // `listedInstances` would go on naming it.
        if (found->second.empty()) listed_.erase(found);
        return;
    }
    const QString code = change.value(u"visit").toObject().value(u"code").toString();
    if (!code.isEmpty()) listed_[owner].insert(code);
}

std::set<QByteArray> SharedVisitList::listedInstances() const {
    std::set<QByteArray> instances;
    for (const auto& [instance, codes] : listed_) instances.insert(instance);
    return instances;
}

// A second call for the same instance returns nothing, because the first one erased its codes.
std::vector<QJsonObject> SharedVisitList::forget(const QByteArray& instance) {
    std::vector<QJsonObject> removals;
    const auto found = listed_.find(instance);
    if (found == listed_.end()) return removals;
    for (const QString& code : found->second) removals.push_back(visitRemoved(code));
    listed_.erase(found);
    return removals;
}

}  // namespace vornik::service
