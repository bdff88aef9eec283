/*
 * Runs jobs through the Qt event loop with one QObject as the receiver of them all, so that its
 * destruction cancels whatever is outstanding. Delays and periods in seconds both pass through
 * timerMilliseconds(), while repeat() leaves the caller owning the timer.
 */
#include "adapters/qt/qt_scheduler.h"

#include <cmath>
#include <limits>
#include <utility>

#include <QMetaObject>
#include <QObject>
#include <QTimer>

namespace vornik {

namespace {

class QtTimer final : public Timer {
  public:
    QtTimer(int milliseconds, QObject* context, std::function<void()> tick) {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(milliseconds);
        // With `context` as receiver, Qt drops the connection when either the timer or the context
        // is destroyed.
        QObject::connect(&timer_, &QTimer::timeout, context, std::move(tick));
        timer_.start();
    }

    void invalidate() override {
        timer_.stop();
        timer_.disconnect();
    }

  private:
    QTimer timer_;
};

}  // namespace

int timerMilliseconds(double seconds) {
    // The slack keeps products like 2.007 * 1000 = 2007.0000000000002 from gaining a whole
    // millisecond.
    const double milliseconds = std::ceil(seconds * 1000.0 - 1e-6);
    // Written as a negation so that NaN, which fails every comparison, also ends up as 0.
    if (!(milliseconds > 0.0)) return 0;
    // Must come before the cast: converting a double beyond the int range is undefined.
    if (milliseconds >= static_cast<double>(std::numeric_limits<int>::max())) {
        return std::numeric_limits<int>::max();
    }
    return static_cast<int>(milliseconds);
}

QtScheduler::QtScheduler() : context_(std::make_unique<QObject>()) {}

QtScheduler::~QtScheduler() = default;

void QtScheduler::post(std::function<void()> job) {
    // Queued even on the same thread, so a job never runs inside post() itself.
    QMetaObject::invokeMethod(context_.get(), std::move(job), Qt::QueuedConnection);
}

void QtScheduler::postAfter(double seconds, std::function<void()> job) {
    QTimer::singleShot(timerMilliseconds(seconds), Qt::PreciseTimer, context_.get(),
                       std::move(job));
}

std::unique_ptr<Timer> QtScheduler::repeat(double seconds, std::function<void()> tick) {
    return std::make_unique<QtTimer>(timerMilliseconds(seconds), context_.get(), std::move(tick));
}

}  // namespace vornik
