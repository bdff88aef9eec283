#include "input_holder.h"

#include <QCoreApplication>
#include <QDBusConnection>

#include <QSocketNotifier>

#include <unistd.h>

#include "core/input/key_codes.h"
#include "adapters/portal/portal_event_sink.h"
#include "adapters/portal/portal_session.h"

namespace vornik::test {

int holdInput() {
    PortalSession session(QDBusConnection::sessionBus());
    PortalEventSink sink(session);
    // The test says when: a window gets the devices only a moment after the session starts.
    // Asked before the session is granted, it presses once it is.
    bool asked = false;
    const auto press = [&] {
        if (!asked || session.state() != PortalSession::State::Granted) return;
        asked = false;
        SyntheticEvent key;
        key.kind = EventKind::KeyDown;
        key.key = keyNamed(heldKey).value();
        SyntheticEvent button;
        button.kind = EventKind::ButtonDown;
        button.button = PhysicalButton::Left;
        button.position = heldButtonAt;
        sink.post(key);
        sink.post(button);
    };
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        input.setEnabled(false);
        asked = true;
        press();
    });
    session.onStateChanged([&] {
        const auto state = session.state();
        if (state != PortalSession::State::Starting && state != PortalSession::State::Granted) {
            QCoreApplication::exit(1);
        }
        press();
    });
    session.start({});
    return QCoreApplication::exec();
}

}  // namespace vornik::test
