#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>

#include <QByteArray>
#include <QString>

namespace vornik::service {

// This instance's copy of the sign-in sessions that the instances share, by key (a hash of the
// session's secret, never the secret itself), so that a page route, which must answer at once,
// knows a session of any instance. It follows what it is told: each session stored and each
// ended, and a full reading each time the link to the shared store comes up. While a reading
// runs, what is held or dropped meanwhile stands over what the reading finds, since the reading
// may have looked before it. Holds at most `capacity` sessions; past that the one that ends
// soonest goes.
class SessionMirror {
  public:
    using TimePoint = std::chrono::steady_clock::time_point;

    explicit SessionMirror(std::size_t capacity) : capacity_(capacity) {}

    // A session stored or found; the login is empty for the local account.
    void hold(const QByteArray& key, const QString& login, TimePoint end, TimePoint now);
    void drop(const QByteArray& key);
    // The login of a session held and not over.
    std::optional<QString> login(const QByteArray& key, TimePoint now) const;

    // A full reading begins; one that never ended is given up.
    void beginReading();
    // A session the reading found, unless it was dropped since the reading began.
    void read(const QByteArray& key, const QString& login, TimePoint end, TimePoint now);
    // Forgets the sessions that the reading did not find and nobody stored since it began.
    void endReading();

  private:
    struct Entry {
        QString login;
        TimePoint end;
        // The reading during which it was last held or read.
        std::uint64_t reading = 0;
    };
    void makeRoom(TimePoint now);

    std::size_t capacity_;
    std::map<QByteArray, Entry> held_;
    std::uint64_t reading_ = 0;
    bool readingNow_ = false;
    std::set<QByteArray> droppedWhileReading_;
};

}  // namespace vornik::service
