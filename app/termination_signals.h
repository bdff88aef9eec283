#pragma once

#include <functional>
#include <memory>

class QObject;
class QSocketNotifier;

namespace vornik {

// SIGTERM, SIGINT and SIGHUP, taken from their default action (which would end the process
// with keys still held) and delivered on the main loop instead, through a signalfd.
class TerminationSignals {
  public:
    // Blocks the signals for this thread and the threads it starts later: create it before
    // any thread exists.
    TerminationSignals();
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // Calls `onSignal` on the main loop for each signal that arrives.
    void watch(QObject* context, std::function<void()> onSignal);

  private:
    int fd_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace vornik
