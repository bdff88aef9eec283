#pragma once

#include <chrono>
#include <map>

#include <QAbstractEventDispatcher>
#include <QList>

class QSocketNotifier;

namespace vornik::service {

// The main thread's event loop on epoll. Qt's own loops poll every socket on every turn, so
// that each event costs time in proportion to the connections held; here a turn costs only
// what is ready.
class EpollEventDispatcher final : public QAbstractEventDispatcher {
  public:
    EpollEventDispatcher();
    ~EpollEventDispatcher() override;
    EpollEventDispatcher(const EpollEventDispatcher&) = delete;
    EpollEventDispatcher& operator=(const EpollEventDispatcher&) = delete;

    // False when epoll could not be had; Qt's own loop is then the one to use.
    bool usable() const { return epoll_ >= 0 && wake_ >= 0; }

    bool processEvents(QEventLoop::ProcessEventsFlags flags) override;
    void registerSocketNotifier(QSocketNotifier* notifier) override;
    void unregisterSocketNotifier(QSocketNotifier* notifier) override;
    void registerTimer(int timerId, qint64 interval, Qt::TimerType timerType,
                       QObject* object) override;
    bool unregisterTimer(int timerId) override;
    bool unregisterTimers(QObject* object) override;
    QList<TimerInfo> registeredTimers(QObject* object) const override;
    int remainingTime(int timerId) override;
    void wakeUp() override;
    void interrupt() override;

  private:
    using Clock = std::chrono::steady_clock;

    struct Watched {
        QSocketNotifier* read = nullptr;
        QSocketNotifier* write = nullptr;
        QSocketNotifier* exception = nullptr;
    };
    struct Timer {
        QObject* object = nullptr;
        qint64 interval = 0;
        Qt::TimerType type = Qt::CoarseTimer;
        Clock::time_point due;
        // Inside its own timer event, where it is not fired again.
        bool firing = false;
    };

    // Tells epoll which events of `fd` are wanted now.
    void watch(int fd);
    // Whether anything was posted since the last drain.
    bool drainWakeUps();
    int waitMilliseconds() const;
    int activateTimers();
    int activate(int fd, unsigned events);

    int epoll_ = -1;
    int wake_ = -1;
    bool interrupted_ = false;
    std::map<int, Watched> watched_;
    std::map<int, Timer> timers_;
};

}  // namespace vornik::service
