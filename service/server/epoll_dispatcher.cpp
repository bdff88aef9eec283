/*
 * Runs a Qt event loop on one epoll descriptor, with an eventfd beside the sockets so that posts
 * and interrupts can end a wait. Each turn sends posted events, waits or polls, activates the
 * notifiers of ready descriptors and then fires due timers. The registration calls keep one table
 * of notifiers by descriptor, mirrored into epoll, and one of timers by id, from which the length
 * of the wait is worked out. Handlers run inside a turn and may change both tables, so entries are
 * looked up again around each call.
 */
#include "server/epoll_dispatcher.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <QSocketNotifier>
#include <QTimerEvent>

namespace vornik::service {

namespace {

// The most descriptors one turn takes. Those beyond it are not lost: epoll is used level-triggered
// here, so whatever is still ready is reported again by a later wait.
constexpr int maxEvents = 256;

// Sent directly, not posted, so the notifier's handler has finished, with any change it made to
// the registrations, before this returns.
void activateNotifier(QSocketNotifier* notifier) {
    QEvent activated(QEvent::SockAct);
    QCoreApplication::sendEvent(notifier, &activated);
}

}  // namespace

EpollEventDispatcher::EpollEventDispatcher()
    : epoll_(::epoll_create1(EPOLL_CLOEXEC)), wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (!usable()) return;
    epoll_event event{};
    event.events = EPOLLIN;
    // The descriptor itself is the event's tag, by which a turn tells a wake-up from a socket.
    event.data.fd = wake_;
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &event);
}

EpollEventDispatcher::~EpollEventDispatcher() {
    if (wake_ >= 0) ::close(wake_);
    if (epoll_ >= 0) ::close(epoll_);
}

bool EpollEventDispatcher::processEvents(QEventLoop::ProcessEventsFlags flags) {
    interrupted_ = false;
    emit awake();
    // Every post wakes this loop; having had some, it does not wait after sending them, as
    // callers of a waiting turn expect it to return once something was done.
    const bool posted = drainWakeUps();
    QCoreApplication::sendPostedEvents();
    // A handler among the posted events asked to stop, so the turn ends before it waits or touches
    // sockets and timers.
    if (interrupted_) return false;

    // A post or an interrupt from now on wakes the wait through the event descriptor.
    const bool wait = flags.testFlag(QEventLoop::WaitForMoreEvents) && !posted;
    if (wait) emit aboutToBlock();
    const bool withTimers = !flags.testFlag(QEventLoop::X11ExcludeTimers);
    // Zero only polls, and -1 waits without limit: with timers excluded, none of them may cut the
    // wait short.
    const int timeout = wait ? (withTimers ? waitMilliseconds() : -1) : 0;
    std::array<epoll_event, maxEvents> ready{};
    const int count = ::epoll_wait(epoll_, ready.data(), maxEvents, timeout);

    int activated = 0;
    for (int i = 0; i < count; ++i) {
        const int fd = ready[static_cast<std::size_t>(i)].data.fd;
        if (fd == wake_) {
            // Posts that came while waiting: the next turn sends them.
            if (drainWakeUps()) ::eventfd_write(wake_, 1);
            ++activated;
            continue;
        }
        // Readiness left out here stays pending in epoll and is reported again in a turn that
        // allows notifiers.
        if (!flags.testFlag(QEventLoop::ExcludeSocketNotifiers)) {
            activated += activate(fd, ready[static_cast<std::size_t>(i)].events);
        }
    }
    if (withTimers) activated += activateTimers();
    return posted || activated > 0;
}

int EpollEventDispatcher::activate(int fd, unsigned events) {
    // Each notifier is looked up again: the one before may have removed it.
    const auto notifier = [this, fd](QSocketNotifier* Watched::*kind) -> QSocketNotifier* {
        const auto found = watched_.find(fd);
        return found == watched_.end() ? nullptr : found->second.*kind;
    };
    int activated = 0;
    // epoll reports errors and hang-ups unasked. They go to both the reader and the writer, so
    // that whichever exists runs and meets the failure in its own call on the socket.
    const bool broken = (events & (EPOLLERR | EPOLLHUP)) != 0;
    if ((events & EPOLLIN) != 0 || broken) {
        if (QSocketNotifier* read = notifier(&Watched::read)) {
            activateNotifier(read);
            ++activated;
        }
    }
    if ((events & EPOLLOUT) != 0 || broken) {
        if (QSocketNotifier* write = notifier(&Watched::write)) {
            activateNotifier(write);
            ++activated;
        }
    }
    if ((events & EPOLLPRI) != 0) {
        if (QSocketNotifier* exception = notifier(&Watched::exception)) {
            activateNotifier(exception);
            ++activated;
        }
    }
    return activated;
}

// A descriptor holds one notifier of each type; a second of the same type takes the first one's
// place.
void EpollEventDispatcher::registerSocketNotifier(QSocketNotifier* notifier) {
    const int fd = static_cast<int>(notifier->socket());
    Watched& watched = watched_[fd];
    switch (notifier->type()) {
        case QSocketNotifier::Read:
            watched.read = notifier;
            break;
        case QSocketNotifier::Write:
            watched.write = notifier;
            break;
        case QSocketNotifier::Exception:
            watched.exception = notifier;
            break;
    }
    watch(fd);
}

void EpollEventDispatcher::unregisterSocketNotifier(QSocketNotifier* notifier) {
    const int fd = static_cast<int>(notifier->socket());
    const auto found = watched_.find(fd);
    if (found == watched_.end()) return;
    Watched& watched = found->second;
    // Compared before clearing, so that removing a notifier that was already replaced leaves its
    // successor in place.
    if (watched.read == notifier) watched.read = nullptr;
    if (watched.write == notifier) watched.write = nullptr;
    if (watched.exception == notifier) watched.exception = nullptr;
    watch(fd);
}

// Brings epoll in line with the table: the wanted events are the union of the notifiers present,
// and a descriptor with none leaves both.
void EpollEventDispatcher::watch(int fd) {
    const auto found = watched_.find(fd);
    std::uint32_t wanted = 0;
    if (found != watched_.end()) {
        if (found->second.read != nullptr) wanted |= EPOLLIN;
        if (found->second.write != nullptr) wanted |= EPOLLOUT;
        if (found->second.exception != nullptr) wanted |= EPOLLPRI;
    }
    if (wanted == 0) {
        if (found != watched_.end()) watched_.erase(found);
        ::epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
        return;
    }
    epoll_event event{};
    event.events = wanted;
    event.data.fd = fd;
    // Changing is tried first, as the descriptor may already be watched for another type; it fails
    // for one epoll does not hold, which is then added.
    if (::epoll_ctl(epoll_, EPOLL_CTL_MOD, fd, &event) != 0) {
        ::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event);
    }
}

void EpollEventDispatcher::registerTimer(int timerId, qint64 interval, Qt::TimerType timerType,
                                         QObject* object) {
    timers_[timerId] =
        Timer{object, interval, timerType, Clock::now() + std::chrono::milliseconds(interval)};
}

bool EpollEventDispatcher::unregisterTimer(int timerId) {
    return timers_.erase(timerId) > 0;
}

bool EpollEventDispatcher::unregisterTimers(QObject* object) {
    return std::erase_if(timers_,
                         [object](const auto& timer) { return timer.second.object == object; }) > 0;
}

QList<QAbstractEventDispatcher::TimerInfo> EpollEventDispatcher::registeredTimers(
    QObject* object) const {
    QList<TimerInfo> list;
    for (const auto& [id, timer] : timers_) {
        if (timer.object == object) {
            list.append(TimerInfo(id, static_cast<int>(timer.interval), timer.type));
        }
    }
    return list;
}

int EpollEventDispatcher::remainingTime(int timerId) {
    const auto found = timers_.find(timerId);
    if (found == timers_.end()) return -1;
    // Rounded up, so 1.2 ms left reads as 2; an overdue timer gives 0, which keeps -1 for an
    // unknown id.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(found->second.due - Clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

// One read takes the whole count and resets it, so many wake-ups merge into one; with none pending
// the non-blocking read fails at once.
bool EpollEventDispatcher::drainWakeUps() {
    eventfd_t wakes = 0;
    return ::eventfd_read(wake_, &wakes) == 0 && wakes > 0;
}

void EpollEventDispatcher::wakeUp() {
    const std::uint64_t one = 1;
    // The result can be ignored: a write refused because the counter is full leaves the descriptor
    // readable, which wakes the loop just as well.
    [[maybe_unused]] const ssize_t written = ::write(wake_, &one, sizeof one);
}

void EpollEventDispatcher::interrupt() {
    interrupted_ = true;
    wakeUp();
}

int EpollEventDispatcher::waitMilliseconds() const {
    std::optional<Clock::time_point> next;
    for (const auto& [id, timer] : timers_) {
        if (!timer.firing && (!next || timer.due < *next)) next = timer.due;
    }
    if (!next) return -1;
    // Rounding up keeps the loop from waking early and spinning: with 0.4 ms left it waits 1 ms,
    // not 0.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*next - Clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

int EpollEventDispatcher::activateTimers() {
    const auto now = Clock::now();
    // Ids are collected first because handlers may change the map during a walk. It also limits
    // each timer to one event a turn, even at interval 0.
    std::vector<int> due;
    for (const auto& [id, timer] : timers_) {
        if (!timer.firing && timer.due <= now) due.push_back(id);
    }
    int fired = 0;
    for (const int id : due) {
        // A timer event may remove this timer or others.
        auto found = timers_.find(id);
        if (found == timers_.end() || found->second.firing) continue;
        Timer& timer = found->second;
        // Keeps the rhythm but drops missed ticks. With an interval of 100 due at 1000, firing at
        // 1030 sets 1100, while firing at 1350 sets 1350 instead of catching up on each tick.
        timer.due = std::max(timer.due + std::chrono::milliseconds(timer.interval), now);
        // While its handler runs, perhaps in a nested event loop, the timer neither fires again
        // nor shortens the wait.
        timer.firing = true;
        QObject* object = timer.object;
        QTimerEvent event(id);
        QCoreApplication::sendEvent(object, &event);
        ++fired;
        // The handler may have unregistered the timer, leaving the earlier reference dangling, so
        // the entry is found anew.
        found = timers_.find(id);
        if (found != timers_.end()) found->second.firing = false;
    }
    return fired;
}

}  // namespace vornik::service
