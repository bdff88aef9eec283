#pragma once

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

namespace vornik::service::test {

// A redis-server of the test's own, on a Unix socket in a folder of its own, so that no port
// is taken; it can be stopped and started again on the same socket.
class RedisServer {
  public:
    static bool installed() { return !QStandardPaths::findExecutable(program()).isEmpty(); }

    RedisServer() { start(); }
    ~RedisServer() { stop(); }
    RedisServer(const RedisServer&) = delete;
    RedisServer& operator=(const RedisServer&) = delete;

    QString socketPath() const { return folder_.filePath(QStringLiteral("redis.sock")); }
    QString url() const { return QStringLiteral("unix://") + socketPath(); }

    // True once the server listens.
    bool start() {
        QFile::remove(socketPath());
        process_.start(program(), {QStringLiteral("--port"), QStringLiteral("0"),
                                   QStringLiteral("--unixsocket"), socketPath(),
                                   QStringLiteral("--save"), QString(),
                                   QStringLiteral("--appendonly"), QStringLiteral("no"),
                                   QStringLiteral("--dir"), folder_.path()});
        return QTest::qWaitFor([this] { return QFileInfo::exists(socketPath()); }, 10000);
    }
    void stop() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.kill();
        process_.waitForFinished();
    }

  private:
    static QString program() { return QStringLiteral("redis-server"); }

    QTemporaryDir folder_;
    QProcess process_;
};

}  // namespace vornik::service::test
