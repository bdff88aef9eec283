#include <signal.h>
#include <sys/event.h>
#include <unistd.h>

#include <cstdint>

#include <CoreFoundation/CoreFoundation.h>
#include <QObject>
#include <QPointer>

#include "adapters/qt/termination_signals.h"

namespace vornik {

namespace {

constexpr int terminationSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Without a watcher the ignored signals would be lost: they end the process again instead.
void restoreDefaultActions() {
    for (int number : terminationSignals) ::signal(number, SIG_DFL);
}

}  // namespace

// The main run loop watches the kqueue through a CFFileDescriptor, the run loop's way of
// waiting on a descriptor that is not a socket.
struct TerminationSignals::Watcher {
    QPointer<QObject> context;
    std::function<void()> onSignal;
    CFFileDescriptorRef descriptor = nullptr;
    CFRunLoopSourceRef source = nullptr;

    ~Watcher() {
        if (source != nullptr) {
            CFRunLoopRemoveSource(CFRunLoopGetMain(), source, kCFRunLoopCommonModes);
            CFRelease(source);
        }
        if (descriptor != nullptr) {
            CFFileDescriptorInvalidate(descriptor);
            CFRelease(descriptor);
        }
    }

    static void readable(CFFileDescriptorRef descriptor, CFOptionFlags, void* info) {
        auto* watcher = static_cast<Watcher*>(info);
        struct kevent event;
        const struct timespec noWait = {0, 0};
        while (kevent(CFFileDescriptorGetNativeDescriptor(descriptor), nullptr, 0, &event, 1,
                      &noWait) > 0) {
            if (watcher->context) watcher->onSignal();
        }
        CFFileDescriptorEnableCallBacks(descriptor, kCFFileDescriptorReadCallBack);
    }
};

TerminationSignals::TerminationSignals() : fd_(kqueue()) {
    if (fd_ < 0) return;
    // A kqueue still records a signal whose action is "ignore"; ignoring keeps it from ending
    // the process.
    for (int number : terminationSignals) {
        ::signal(number, SIG_IGN);
        struct kevent change;
        EV_SET(&change, static_cast<std::uintptr_t>(number), EVFILT_SIGNAL, EV_ADD, 0, 0, nullptr);
        kevent(fd_, &change, 1, nullptr, 0, nullptr);
    }
}

TerminationSignals::~TerminationSignals() {
    watcher_.reset();
    if (fd_ >= 0) ::close(fd_);
}

void TerminationSignals::watch(QObject* context, std::function<void()> onSignal) {
    if (fd_ < 0) return;
    watcher_ = std::make_unique<Watcher>();
    watcher_->context = context;
    watcher_->onSignal = std::move(onSignal);
    CFFileDescriptorContext info = {0, watcher_.get(), nullptr, nullptr, nullptr};
    watcher_->descriptor =
        CFFileDescriptorCreate(kCFAllocatorDefault, fd_, false, &Watcher::readable, &info);
    if (watcher_->descriptor != nullptr) {
        watcher_->source =
            CFFileDescriptorCreateRunLoopSource(kCFAllocatorDefault, watcher_->descriptor, 0);
    }
    if (watcher_->source == nullptr) {
        watcher_.reset();
        restoreDefaultActions();
        return;
    }
    CFRunLoopAddSource(CFRunLoopGetMain(), watcher_->source, kCFRunLoopCommonModes);
    CFFileDescriptorEnableCallBacks(watcher_->descriptor, kCFFileDescriptorReadCallBack);
}

}  // namespace vornik
