#pragma once

#include <functional>
#include <memory>

class QObject;

namespace vornik {

// SIGTERM, SIGINT and SIGHUP, taken from their default action (which would end the helper
// with keys still held, or the service without closing its sockets) and delivered on the
// main loop instead. Each system's source (signalfd on Linux, kqueue on macOS) is chosen by
// the build.
class TerminationSignals {
  public:
    // Takes the signals for this thread and the threads it starts later: create it before any
    // thread exists.
    TerminationSignals();
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // Calls `onSignal` on the main loop for each signal that arrives, while `context` lives.
    void watch(QObject* context, std::function<void()> onSignal);

  private:
    struct Watcher;
    int fd_;
    std::unique_ptr<Watcher> watcher_;
};

}  // namespace vornik
