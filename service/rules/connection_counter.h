#pragma once

#include <map>

#include <QString>

namespace vornik::service {

// Open connections per source (an address as attemptSource() names it) and over all sources,
// each kept under its cap, so that no one source can take the connections everyone shares.
class ConnectionCounter {
  public:
    ConnectionCounter(int perSource, int total) : perSource_(perSource), total_(total) {}

    // Counts a connection from `source` when both caps leave room for it; the one per source
    // only when `capPerSource`, which a proxy that many clients share is spared.
    bool open(const QString& source, bool capPerSource = true);
    // Each open() that answered true is closed once.
    void close(const QString& source);
    int openCount() const { return open_; }

  private:
    int perSource_;
    int total_;
    int open_ = 0;
    std::map<QString, int> bySource_;
};

}  // namespace vornik::service
