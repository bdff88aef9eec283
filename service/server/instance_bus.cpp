/*
 * Carries JSON envelopes between instances over Redis and finds out which related instances have
 * gone. Publishing and liveness keys use one connection, the subscription the other. Two signs
 * lead to the same report: a publish that reached no subscriber, and a missing liveness key at a
 * beat. `reported_` keeps them from reporting an instance twice while it stays related.
 */
#include "server/instance_bus.h"

#include <utility>
#include <vector>

#include <QJsonDocument>

namespace vornik::service {

namespace {

constexpr int beatMs = 1000;
// Spans three beats, so one late or lost refresh does not let the key expire.
const QByteArray aliveMs = "3000";

}  // namespace

InstanceBus::InstanceBus(RedisConnection& commands, RedisConnection& subscriber, QByteArray self)
    : commands_(commands), subscriber_(subscriber), self_(std::move(self)) {
    beat_.setInterval(beatMs);
    QObject::connect(&beat_, &QTimer::timeout, &context_, [this] { beat(); });
    beat_.start();
}

QByteArray InstanceBus::channel(const QByteArray& instance) {
    return "vornik:instance:" + instance;
}

QByteArray InstanceBus::aliveKey(const QByteArray& instance) {
    return "vornik:alive:" + instance;
}

void InstanceBus::onEnvelope(std::function<void(const QJsonObject& envelope)> heard) {
    subscriber_.subscribe(channel(self_), [heard = std::move(heard)](const QByteArray& payload) {
        const QJsonDocument read = QJsonDocument::fromJson(payload);
        // A payload that is not a JSON object is dropped silently.
        if (read.isObject()) heard(read.object());
    });
}

void InstanceBus::onGone(Related related, std::function<void(const QByteArray& instance)> gone) {
    related_ = std::move(related);
    gone_ = std::move(gone);
}

void InstanceBus::send(const QByteArray& instance, QJsonObject envelope) {
    // Replaces any `from` the caller had set.
    envelope.insert(QStringLiteral("from"), QString::fromLatin1(self_));
    commands_.command(
        {"PUBLISH", channel(instance), QJsonDocument(envelope).toJson(QJsonDocument::Compact)},
        [this, instance](const std::optional<RedisReply>& reply) {
            // Without Redis everyone hears of it once, not per envelope.
            if (reply && reply->kind == RedisReply::Kind::Integer && reply->integer == 0) {
                reportGone(instance);
            }
        });
}

void InstanceBus::beat() {
    if (!commands_.up()) return;
    commands_.command({"SET", aliveKey(self_), "1", "PX", aliveMs});
    if (!related_) return;
    const std::set<QByteArray> related = related_();
    // An instance no longer related is forgotten here, so that it can be reported again should it
    // become related later.
    std::erase_if(reported_,
                  [&](const QByteArray& instance) { return !related.contains(instance); });
    std::vector<QByteArray> asked;
    for (const QByteArray& instance : related) {
        if (!reported_.contains(instance)) asked.push_back(instance);
    }
    // Redis answers MGET without keys with an error.
    if (asked.empty()) return;
    std::vector<QByteArray> command{"MGET"};
    for (const QByteArray& instance : asked) command.push_back(aliveKey(instance));
    commands_.command(command, [this, asked](const std::optional<RedisReply>& reply) {
        // A lost answer or an error says nothing about the instances, so none is reported.
        // Otherwise values come in the order of the keys, and element i belongs to `asked[i]`.
        if (!reply || reply->elements.size() != asked.size()) return;
        for (std::size_t i = 0; i < asked.size(); ++i) {
            if (reply->elements[i].kind == RedisReply::Kind::Nil) reportGone(asked[i]);
        }
    });
}

void InstanceBus::reportGone(const QByteArray& instance) {
    // Marked before the callback runs, so a report of the same instance from within it ends here.
    if (!reported_.insert(instance).second) return;
    if (gone_) gone_(instance);
}

}  // namespace vornik::service
