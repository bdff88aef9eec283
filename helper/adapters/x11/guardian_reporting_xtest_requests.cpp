#include "adapters/x11/guardian_reporting_xtest_requests.h"

#include <sys/socket.h>

#include <cerrno>

#include "core/input/guarded_input.h"

namespace vornik {

namespace {

// A guardian that is gone must not take the helper with it: MSG_NOSIGNAL, failures ignored.
void tell(int fd, HeldChange change) {
    const auto bytes = change.encode();
    while (::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) < 0 && errno == EINTR) {
    }
}

}  // namespace

bool GuardianReportingXTestRequests::fakeButton(unsigned int button, bool press) {
    // Told before a press and after a release, so the guardian never misses something held.
    const HeldChange change{HeldChange::Kind::Button, press, static_cast<std::uint16_t>(button)};
    if (press) tell(fd_, change);
    const bool sent = xtest_.fakeButton(button, press);
    if (!press) tell(fd_, change);
    return sent;
}

bool GuardianReportingXTestRequests::fakeKey(unsigned int keycode, bool press) {
    const HeldChange change{HeldChange::Kind::Key, press, static_cast<std::uint16_t>(keycode)};
    if (press) tell(fd_, change);
    const bool sent = xtest_.fakeKey(keycode, press);
    if (!press) tell(fd_, change);
    return sent;
}

void GuardianReportingXTestRequests::mapKeycodes(std::span<const KeycodeKeysym> mappings) {
    // As with presses: a loan is told before it is made, a giving back after.
    const auto report = [&](bool lending) {
        for (const KeycodeKeysym& mapping : mappings) {
            if ((mapping.keysym != 0) != lending) continue;
            tell(fd_, {HeldChange::Kind::LentKeycode, lending,
                       static_cast<std::uint16_t>(mapping.keycode)});
        }
    };
    report(true);
    xtest_.mapKeycodes(mappings);
    report(false);
}

}  // namespace vornik
