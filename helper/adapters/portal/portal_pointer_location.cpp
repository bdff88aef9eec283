/*
 * Opens a screen cast cursor once the session is granted and drops it at each state change.
 */
#include "adapters/portal/portal_pointer_location.h"

#include <unistd.h>

namespace vornik {

PortalPointerLocation::PortalPointerLocation(PortalSession& session) : session_(session) {
    session_.onStateChanged([this] { sessionChanged(); });
    // Observers hear only of later changes, so an already granted session is picked up here.
    sessionChanged();
}

std::optional<Point> PortalPointerLocation::current() {
    if (!cursor_) return std::nullopt;
    return cursor_->current();
}

void PortalPointerLocation::sessionChanged() {
    cursor_.reset();
    ++grant_;
    if (session_.state() != PortalSession::State::Granted || !session_.cursorMetadata()) return;
    session_.openPipeWireRemote([this, grant = grant_](int fd) {
        // The session may have changed state before this answer came; the descriptor is then
        // unused and must be closed here.
        if (grant != grant_) {
            ::close(fd);
            return;
        }
        cursor_ = ScreenCastCursor::open(fd, session_.streams());
    });
}

}  // namespace vornik
