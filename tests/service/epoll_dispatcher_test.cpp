// The service's event loop, installed for this whole test program as the service installs it.
#include "server/epoll_dispatcher.h"

#include <atomic>
#include <memory>

#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

namespace vornik::service {
namespace {

constexpr int timeoutMs = 10000;

// Fails if Qt made its own default dispatcher, for the cast then gives null; main has to install
// this one first.
TEST(EpollEventDispatcher, RunsThisProgramsLoop) {
    EXPECT_NE(dynamic_cast<EpollEventDispatcher*>(QCoreApplication::eventDispatcher()), nullptr);
}

// A waiting turn returns once it has sent what another thread posted, so that loops that
// wait for a condition see it.
TEST(EpollEventDispatcher, DeliversWhatOtherThreadsPost) {
    QObject target;
    std::atomic<int> delivered = 0;
    constexpr int posts = 20000;
    const std::unique_ptr<QThread> poster(QThread::create([&] {
        for (int i = 0; i < posts; ++i) {
            // `target` lives in the main thread, so each queued call runs there, inside
            // processEvents below, and not in the posting thread.
            QMetaObject::invokeMethod(
                &target, [&] { ++delivered; }, Qt::QueuedConnection);
        }
    }));
    poster->start();
    // WaitForMoreEvents can block without end, so this timer both wakes the wait and ends the loop
    // should a post get lost.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    watchdog.start(timeoutMs);
    while (delivered < posts && watchdog.isActive()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    EXPECT_EQ(delivered, posts);
    // Destroying a QThread that still runs is fatal, so the poster has to finish before the test
    // returns.
    poster->wait();
}

TEST(EpollEventDispatcher, FiresTimersAndStopsThem) {
    int ticks = 0;
    QTimer repeating;
    repeating.setInterval(1);
    QObject::connect(&repeating, &QTimer::timeout, [&] {
        // Stops the timer from inside its own timeout; a tick delivered after the third would push
        // the count past the 3 awaited below.
        if (++ticks == 3) repeating.stop();
    });
    repeating.start();
    bool singleShot = false;
    QTimer::singleShot(0, [&] { singleShot = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks == 3 && singleShot; }, timeoutMs));
    EXPECT_FALSE(repeating.isActive());
    EXPECT_EQ(QCoreApplication::eventDispatcher()->remainingTime(repeating.timerId()), -1);
}

TEST(EpollEventDispatcher, ActivatesSocketNotifiersOnlyWhileEnabled) {
    int ends[2] = {-1, -1};
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, ends), 0);
    int reads = 0;
    {
        // The inner block destroys both notifiers before their descriptors are closed.
        QSocketNotifier readable(ends[0], QSocketNotifier::Read);
        // The socket is non-blocking, so the read loop ends with -1 once drained instead of
        // hanging the event loop.
        QObject::connect(&readable, &QSocketNotifier::activated, [&] {
            char byte = 0;
            while (::read(ends[0], &byte, 1) == 1) ++reads;
        });
        ASSERT_EQ(::write(ends[1], "a", 1), 1);
        EXPECT_TRUE(QTest::qWaitFor([&] { return reads == 1; }, timeoutMs));

        QSocketNotifier writable(ends[1], QSocketNotifier::Write);
        bool wrote = false;
        QObject::connect(&writable, &QSocketNotifier::activated, [&] {
            wrote = true;
            // A socket with room in its send buffer stays writable, so left enabled this would
            // activate turn after turn.
            writable.setEnabled(false);
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return wrote; }, timeoutMs));

        // Disabled, a byte waits; enabled again, it is read.
        readable.setEnabled(false);
        ASSERT_EQ(::write(ends[1], "b", 1), 1);
        QCoreApplication::processEvents();
        EXPECT_EQ(reads, 1);
        // The byte arrived while the notifier was off, so enabling has to report data already
        // waiting, not just new arrivals: reads goes from 1 to 2.
        readable.setEnabled(true);
        EXPECT_TRUE(QTest::qWaitFor([&] { return reads == 2; }, timeoutMs));
    }
    ::close(ends[0]);
    ::close(ends[1]);
}

}  // namespace
}  // namespace vornik::service

int main(int argc, char** argv) {
    auto dispatcher = std::make_unique<vornik::service::EpollEventDispatcher>();
    if (!dispatcher->usable()) return 1;
    // Must come before the QCoreApplication is constructed, which otherwise creates a dispatcher
    // of its own; Qt takes ownership, hence release().
    QCoreApplication::setEventDispatcher(dispatcher.release());
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
