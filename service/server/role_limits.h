#pragma once

#include <QWebSocket>

#include "server/connection_limits.h"
#include "server/deadline_queue.h"

namespace vornik::service {

// Closes `socket` with 1008 when its first message does not come in time, or when it sends
// frames faster than its role may. Connect it before anything else reads the socket's
// messages: the frame over the ceiling, and every one after it, then reach nothing else.
void holdToRoleLimits(QWebSocket& socket, const RoleLimits& limits, DeadlineQueue& deadlines);

}  // namespace vornik::service
