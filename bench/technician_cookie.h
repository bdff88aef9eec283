#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QTcpSocket>
#include <QUrl>

namespace vornik::bench {

// Signs in by the service's one-time link and answers the session cookie for console sockets,
// empty when the service refused. A plain blocking request, so that no event loop is involved.
inline QByteArray technicianCookie(const QUrl& link) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress(link.host()), static_cast<quint16>(link.port()));
    if (!socket.waitForConnected(10000)) return {};
    socket.write("GET " + link.path(QUrl::FullyEncoded).toLatin1() + "?" +
                 link.query(QUrl::FullyEncoded).toLatin1() + " HTTP/1.1\r\nHost: " +
                 link.authority().toLatin1() + "\r\nConnection: close\r\n\r\n");
    QByteArray answer;
    while (!answer.contains("\r\n\r\n") && socket.waitForReadyRead(10000)) {
        answer += socket.readAll();
    }
    for (const QByteArray& line : answer.split('\n')) {
        if (line.toLower().startsWith("set-cookie:")) {
            return line.mid(line.indexOf(':') + 1).split(';').front().trimmed();
        }
    }
    return {};
}

}  // namespace vornik::bench
