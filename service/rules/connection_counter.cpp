/*
 * Counts connections in a total and per source, keeping map entries only for sources with a
 * connection open.
 */
#include "rules/connection_counter.h"

namespace vornik::service {

bool ConnectionCounter::open(const QString& source, bool capPerSource) {
    if (open_ >= total_) return false;
    int& count = bySource_[source];
    if (capPerSource && count >= perSource_) {
        // A refused open() gets no close(), so the entry operator[] just made must go here.
        if (count == 0) bySource_.erase(source);
        return false;
    }
    ++count;
    ++open_;
    return true;
}

void ConnectionCounter::close(const QString& source) {
    const auto found = bySource_.find(source);
    if (found == bySource_.end()) return;
    --open_;
    if (--found->second == 0) bySource_.erase(found);
}

}  // namespace vornik::service
