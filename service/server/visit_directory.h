#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <set>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include "server/redis_connection.h"

namespace vornik::service {

// The reference numbers of every instance's open visits, in Redis, so that no two instances
// open a visit under one number. A number is reserved for the instance that opens its visit
// in one atomic step (SET NX under `vornik:visit:<number>`, holding the instance's id) with the
// visit's expiry; while its visit is open the instance keeps it reserved, and frees it once the
// visit ended. A number whose instance died is free again after the expiry at the latest.
class VisitDirectory {
  public:
    // A number that no visit of this instance has.
    using Candidate = std::function<QString()>;
    using IsOpen = std::function<bool(const QString& code)>;
    using Reserved = std::function<void(std::optional<QString> code)>;

    // `isOpen`: whether this instance's visit `code` is still open, asked every third of the
    // expiry for each number it reserved.
    VisitDirectory(RedisConnection& redis, QByteArray instance, std::chrono::milliseconds expiry,
                   IsOpen isOpen);
    VisitDirectory(const VisitDirectory&) = delete;
    VisitDirectory& operator=(const VisitDirectory&) = delete;

    // `done` hears a number now reserved for this instance; nothing when Redis could not be
    // asked, or when every one of a few candidates was taken.
    void reserve(Candidate candidate, Reserved done);
    // `done` hears the id of the instance whose visit `code` is, empty when no visit has it;
    // nothing when Redis could not be asked.
    void owner(const QString& code, std::function<void(std::optional<QByteArray>)> done);
    // Frees the numbers whose visits ended and keeps the others another expiry; also run by a
    // timer of its own.
    void refresh();

    static QByteArray key(const QString& code);

  private:
    void attempt(Candidate candidate, Reserved done, int triesLeft);

    RedisConnection& redis_;
    QByteArray instance_;
    QByteArray expiryMs_;
    IsOpen isOpen_;
    std::set<QString> reserved_;
    QTimer refresh_;
    // Context of the timer's signal; declared last so that it goes first.
    QObject context_;
};

}  // namespace vornik::service
