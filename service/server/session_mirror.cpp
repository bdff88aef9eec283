/*
 * Each held session carries the number of the reading that last confirmed it, and ending a reading
 * sweeps out those with an older number. Callers run beginReading, read and endReading in that
 * order and pass in the current time.
 */
#include "server/session_mirror.h"

#include <algorithm>

namespace vornik::service {

void SessionMirror::hold(const QByteArray& key, const QString& login, TimePoint end,
                         TimePoint now) {
    if (end <= now) return;
    // Replacing a held key does not grow the map, so nothing is evicted for it.
    if (!held_.contains(key)) makeRoom(now);
    held_[key] = {login, end, reading_};
}

void SessionMirror::drop(const QByteArray& key) {
    held_.erase(key);
    if (readingNow_) droppedWhileReading_.insert(key);
}

std::optional<QString> SessionMirror::login(const QByteArray& key, TimePoint now) const {
    const auto found = held_.find(key);
    // An expired entry may still be in the map, so its end is checked here.
    if (found == held_.end() || found->second.end <= now) return std::nullopt;
    return found->second.login;
}

void SessionMirror::beginReading() {
    ++reading_;
    readingNow_ = true;
    droppedWhileReading_.clear();
}

void SessionMirror::read(const QByteArray& key, const QString& login, TimePoint end,
                         TimePoint now) {
    if (!droppedWhileReading_.contains(key)) hold(key, login, end, now);
}

void SessionMirror::endReading() {
    // If reading 5 ends, an entry still marked 4 goes.
    std::erase_if(held_, [this](const auto& entry) { return entry.second.reading != reading_; });
    readingNow_ = false;
    droppedWhileReading_.clear();
}

void SessionMirror::makeRoom(TimePoint now) {
    if (held_.size() < capacity_) return;
    std::erase_if(held_, [now](const auto& entry) { return entry.second.end <= now; });
    // With a capacity of zero the map can be empty here, and erasing its end iterator would be
    // undefined.
    if (held_.size() < capacity_ || held_.empty()) return;
    held_.erase(std::min_element(held_.begin(), held_.end(), [](const auto& a, const auto& b) {
        return a.second.end < b.second.end;
    }));
}

}  // namespace vornik::service
