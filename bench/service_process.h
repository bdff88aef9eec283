#pragma once

#include <stdexcept>

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "technician_cookie.h"

namespace vornik::bench {

// The real service on a loopback port the system picks, for the benchmarks; signed in as a
// technician by the link it prints, and ended with the object. Throws std::runtime_error when
// it does not start.
class ServiceProcess {
  public:
    explicit ServiceProcess(const QString& path, const QStringList& options = {}) {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(
            path, QStringList{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")} + options);
        base_ = QUrl(afterAddress(readLine("the service did not start")));
        cookie_ =
            technicianCookie(QUrl(afterAddress(readLine("the service printed no sign-in link"))));
    }
    ~ServiceProcess() {
        process_.terminate();
        if (!process_.waitForFinished(10000)) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;

    qint64 pid() const { return process_.processId(); }
    // The session cookie for console sockets.
    const QByteArray& cookie() const { return cookie_; }
    QString origin() const { return base_.toString(); }
    QUrl ws(const char* path) const {
        QUrl url = base_.resolved(QUrl(QString::fromLatin1(path)));
        url.setScheme(QStringLiteral("ws"));
        return url;
    }

  private:
    QString readLine(const char* otherwise) {
        if (!process_.canReadLine() && !process_.waitForReadyRead(10000)) {
            throw std::runtime_error(otherwise);
        }
        return QString::fromUtf8(process_.readLine()).trimmed();
    }
    static QString afterAddress(const QString& line) { return line.mid(line.indexOf(u"http")); }

    QProcess process_;
    QUrl base_;
    QByteArray cookie_;
};

}  // namespace vornik::bench
