#pragma once

#include <chrono>
#include <stdexcept>
#include <thread>

#include <QProcess>
#include <QString>
#include <QStringList>

namespace vornik::bench {

// redis-cli's arguments for the Redis that `--redis` names in an instance's options; empty
// when the instances share none.
inline QStringList redisCliAddress(const QStringList& options) {
    QString url;
    for (qsizetype i = 0; i < options.size(); ++i) {
        const QString& option = options.at(i);
        if (option == u"--redis" && i + 1 < options.size()) url = options.at(i + 1);
        if (option.startsWith(u"--redis=")) url = option.mid(8);
    }
    if (url.isEmpty()) return {};
    if (url.startsWith(u"unix://")) return {QStringLiteral("-s"), url.mid(7)};
    return {QStringLiteral("-u"), url};
}

// Waits until no instance is alive in the Redis the options name, as its liveness keys tell.
// An instance that ended still lists its visits on every console that joins until its key
// expires, a few seconds later, so a run that follows too soon would count them as its own.
// False when some are still alive at `deadline`; throws std::runtime_error when redis-cli
// cannot ask.
inline bool waitUntilNoInstanceIsAlive(const QStringList& options,
                                       std::chrono::steady_clock::time_point deadline) {
    const QStringList address = redisCliAddress(options);
    if (address.isEmpty()) return true;
    for (;;) {
        QProcess cli;
        cli.start(QStringLiteral("redis-cli"),
                  address + QStringList{QStringLiteral("--scan"), QStringLiteral("--pattern"),
                                        QStringLiteral("vornik:alive:*")});
        if (!cli.waitForFinished() || cli.exitStatus() != QProcess::NormalExit ||
            cli.exitCode() != 0) {
            throw std::runtime_error("redis-cli could not ask Redis which instances are alive");
        }
        if (cli.readAllStandardOutput().trimmed().isEmpty()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        // The keys last seconds; a tenth of one is fine enough.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

}  // namespace vornik::bench
