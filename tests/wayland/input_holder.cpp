#include "wayland/input_holder.h"

#include <QCoreApplication>
#include <QDBusConnection>

#include <QSocketNotifier>

#include <unistd.h>

#include "input/key_codes.h"
#include "platform/portal/portal_event_sink.h"
#include "platform/portal/portal_session.h"

namespace vornik::test {

int holdInput() {
    PortalSession session(QDBusConnection::sessionBus());
    PortalEventSink sink(session);
    // The test says when: a window gets the devices only a moment after the session starts.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        input.setEnabled(false);
        SyntheticEvent key;
        key.type = EventType::KeyDown;
        key.keyCode = keyCodeFor(heldKey).value();
        SyntheticEvent button;
        button.type = EventType::LeftMouseDown;
        button.position = heldButtonAt;
        sink.post(key);
        sink.post(button);
    });
    session.onStateChanged([&] {
        const auto state = session.state();
        if (state != PortalSession::State::Starting && state != PortalSession::State::Granted) {
            QCoreApplication::exit(1);
        }
    });
    session.start({});
    return QCoreApplication::exec();
}

}  // namespace vornik::test
