/*
 * Blocks the termination signals and reads them from a signalfd, which a socket notifier watches
 * on the Qt event loop. The constructor sets up the descriptor, and watch() then connects it to
 * the callback.
 */
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <QSocketNotifier>

#include "adapters/qt/termination_signals.h"

namespace vornik {

namespace {

sigset_t terminationSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    return set;
}

}  // namespace

struct TerminationSignals::Watcher {
    explicit Watcher(int fd) : notifier(fd, QSocketNotifier::Read) {}
    QSocketNotifier notifier;
};

TerminationSignals::TerminationSignals() {
    const sigset_t set = terminationSet();
    // A signalfd only receives signals that are blocked; unblocked ones would still take their
    // default action.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    fd_ = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
}

TerminationSignals::~TerminationSignals() {
    // The notifier must go before the descriptor it watches is closed.
    watcher_.reset();
    if (fd_ >= 0) ::close(fd_);
}

void TerminationSignals::watch(QObject* context, std::function<void()> onSignal) {
    if (fd_ < 0) return;
    watcher_ = std::make_unique<Watcher>(fd_);
    QObject::connect(&watcher_->notifier, &QSocketNotifier::activated, context,
                     [fd = fd_, onSignal = std::move(onSignal)] {
                         // The descriptor is non-blocking, so the loop ends once no signal is
                         // pending.
                         signalfd_siginfo info;
                         while (::read(fd, &info, sizeof info) == sizeof info) onSignal();
                     });
}

}  // namespace vornik
