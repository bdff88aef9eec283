#include <QObject>

#include "adapters/qt/termination_signals.h"

namespace vornik {

// A Windows program with a window receives no termination signals. Logging off or shutting
// down reaches Qt as WM_ENDSESSION, which quits the application the ordinary way; an end
// forced from outside (the Task Manager) cannot be caught at all, and the input guardian
// lets go of what was held then.
struct TerminationSignals::Watcher {};

TerminationSignals::TerminationSignals() : fd_(-1) {}

TerminationSignals::~TerminationSignals() = default;

void TerminationSignals::watch(QObject*, std::function<void()>) {}

}  // namespace vornik
