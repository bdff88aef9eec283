/*
 * Sets up the two Redis links of one instance and hands them to the parts that share state through
 * them. A wrong number is published on the first link and heard on the second, as the sender's id,
 * a space and the source. When the first link comes up, the bus and the helper places are told
 * before the sessions, and the listener set by `onChanged` hears last.
 */
#include "server/shared_state.h"

#include <array>
#include <cstdio>

#include <QRandomGenerator>

namespace vornik::service {

namespace {

const QByteArray failuresChannel = "vornik:failures";

QByteArray describe(const RedisAddress& address) {
    if (!address.socketPath.isEmpty()) return "unix://" + address.socketPath.toUtf8();
    return "redis://" + address.host.toUtf8() + ':' + QByteArray::number(address.port);
}

}  // namespace

// The links are declared before the members that keep references to them, so they are built first
// and destroyed last.
SharedState::SharedState(const RedisAddress& address, std::chrono::milliseconds expiry,
                         VisitDirectory::IsOpen isOpen)
    : instance_(madeInstanceId()),
      where_(describe(address)),
      redis_(address, [this](bool isUp) { changed(isUp); }),
      subscriber_(address,
                  [this](bool isUp) {
                      if (isUp) bothUp();
                  }),
      directory_(redis_, instance_, expiry, std::move(isOpen)),
      sessions_(redis_, subscriber_),
      helperPlaces_(redis_, instance_),
      visitList_(redis_, subscriber_, instance_),
      bus_(redis_, subscriber_, instance_) {}

// Two random 32-bit words give 16 hex digits, each word padded to 8, so 0x2a becomes `0000002a`.
// The id holds no space, which the split in `onFailure` relies on.
QByteArray SharedState::madeInstanceId() {
    std::array<quint32, 2> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    return QByteArray::number(words[0], 16).rightJustified(8, '0') +
           QByteArray::number(words[1], 16).rightJustified(8, '0');
}

void SharedState::tellFailure(const QString& source) {
    redis_.command({"PUBLISH", failuresChannel, instance_ + ' ' + source.toUtf8()});
}

void SharedState::onFailure(std::function<void(const QString& source)> counted) {
    subscriber_.subscribe(failuresChannel,
                          [this, counted = std::move(counted)](const QByteArray& payload) {
                              const qsizetype space = payload.indexOf(' ');
                              // This instance counted its own already.
                              if (space < 0 || payload.left(space) == instance_) return;
                              counted(QString::fromUtf8(payload.mid(space + 1)));
                          });
}

// Either link's callback ends up here. The first to come up finds the other still down and does
// nothing; the second starts the reading.
void SharedState::bothUp() {
    if (redis_.up() && subscriber_.up()) sessions_.linkUp();
}

void SharedState::changed(bool up) {
    if (up) {
        bus_.linkUp();
        helperPlaces_.linkUp();
        bothUp();
    }
    if (changed_) changed_(up);
    if (up) {
        std::fprintf(stderr, "vornik-service: Redis at %s is reachable\n", where_.constData());
    } else {
        std::fprintf(stderr,
                     "vornik-service: lost Redis at %s; new visits are refused until it is back\n",
                     where_.constData());
    }
}

}  // namespace vornik::service
