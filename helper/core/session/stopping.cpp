#include "core/session/controller.h"
#include "core/session/protocol.h"
#include "core/session/texts.h"

namespace vornik {

namespace {

// Long enough for the "stop" message to leave before the connection closes.
constexpr double closeDelaySeconds = 0.3;

}  // namespace

void Controller::stop() {
    // Leaving control releases everything before the service hears of the stop, so nothing
    // is held once it acts on it.
    setPhase(phase::Ended{text::stopped});
    send(typeOnlyMessage(protocol::type::stop));
    if (!connection_) return;
    stopping_ = connection_;
    services_.scheduler.postAfter(
        closeDelaySeconds, [weak = weak_from_this(), stopped = std::weak_ptr(connection_)] {
            const std::shared_ptr<Controller> self = weak.lock();
            // Only the connection the stop went out on; a newer one is not this stop's.
            if (self && self->connection_ && self->connection_ == stopped.lock()) self->close();
        });
}

void Controller::shutdown() {
    endControl();
    close();
}

}  // namespace vornik
