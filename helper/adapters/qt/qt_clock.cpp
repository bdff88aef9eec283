#include "adapters/qt/qt_clock.h"

#include <chrono>

#include <QGuiApplication>
#include <QStyleHints>

namespace vornik {

double QtClock::uptime() {
    // steady_clock is CLOCK_MONOTONIC on Linux: seconds since boot, never set back.
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double>(since).count();
}

double QtClock::doubleClickInterval() {
    return QGuiApplication::styleHints()->mouseDoubleClickInterval() / 1000.0;
}

}  // namespace vornik
