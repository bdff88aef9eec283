/*
 * Runs a Python script as a separate window client and reads its standard output line by line. The
 * constructor returns only after the script's "ready" line. All waits read through
 * nextStartingWith, which uses up each line it reads and keeps it in seen_, so a later wait cannot
 * find a line that an earlier one passed over.
 */
#include "support/input_probe.h"

#include <QDeadlineTimer>

#include <stdexcept>

namespace vornik::test {
namespace {

// An event arrives within milliseconds; the margin is for a loaded 2-core machine.
constexpr int lineDeadlineMs = 10000;
// GTK takes about a second to start here; the margin is for a loaded 2-core machine.
constexpr int startDeadlineMs = 30000;

QStringList probeArguments(const std::optional<VirtualMonitor>& monitor) {
    QStringList arguments{testScript("input_probe.py")};
    if (monitor) {
        for (int value : {monitor->x, monitor->y, monitor->width, monitor->height}) {
            arguments << QString::number(value);
        }
    }
    return arguments;
}

}  // namespace

InputProbe::InputProbe(const WaylandStack& stack, std::optional<VirtualMonitor> monitor)
    : process_(stack.launch(QStringLiteral("/usr/bin/python3"), probeArguments(monitor))) {
    process_->setReadChannel(QProcess::StandardOutput);
    if (nextStartingWith("ready", startDeadlineMs).empty()) {
        throw std::runtime_error("the probe window did not come up: " +
                                 process_->readAllStandardError().toStdString());
    }
}

InputProbe::~InputProbe() {
    process_->kill();
    process_->waitForFinished();
}

std::string InputProbe::nextStartingWith(const std::string& prefix, int deadlineMs) {
    std::string found;
    runEventsUntil(
        [&] {
            // Stops at the first match and leaves the lines behind it for the next call.
            while (process_->canReadLine()) {
                std::string line = process_->readLine().trimmed().toStdString();
                seen_.push_back(line);
                if (line.starts_with(prefix)) {
                    found = std::move(line);
                    return true;
                }
            }
            // Looked at only after the complete lines are read, so the last words of a probe that
            // has ended still count. An ended probe gives an empty result without waiting for the
            // deadline.
            return process_->state() == QProcess::NotRunning;
        },
        deadlineMs);
    return found;
}

bool InputProbe::waitFor(const std::string& line) {
    const QDeadlineTimer deadline(lineDeadlineMs);
    for (;;) {
        if (deadline.hasExpired()) return false;
        // An empty prefix accepts any line. The call gets only the time that is left, so lines
        // passed over do not prolong the wait.
        const std::string next = nextStartingWith("", static_cast<int>(deadline.remainingTime()));
        if (next.empty()) return false;
        if (next == line) return true;
    }
}

bool InputProbe::waitForAll(std::vector<std::string> lines) {
    // A held key repeats in the client, so lines may never stop coming.
    const QDeadlineTimer deadline(lineDeadlineMs);
    while (!lines.empty()) {
        if (deadline.hasExpired()) return false;
        const std::string next = nextStartingWith("", static_cast<int>(deadline.remainingTime()));
        if (next.empty()) return false;
        // Removes every equal entry, so a line listed twice needs to come only once.
        std::erase(lines, next);
    }
    return true;
}

std::string InputProbe::seen() const {
    std::string text;
    for (const std::string& line : seen_) text += line + "\n";
    if (process_->state() == QProcess::NotRunning) {
        text += "(the probe has ended: " + process_->readAllStandardError().toStdString() + ")\n";
    }
    return text;
}

}  // namespace vornik::test
