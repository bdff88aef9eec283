#pragma once

#include <memory>

#include <QByteArray>
#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace vornik::bench {

// Signs in by the service's one-time link and answers the session cookie for console sockets,
// empty when the service refused.
inline QByteArray technicianCookie(const QUrl& link) {
    QNetworkAccessManager network;
    QNetworkRequest request(link);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    const std::unique_ptr<QNetworkReply> reply(network.get(request));
    while (!reply->isFinished()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return reply->rawHeader("Set-Cookie").split(';').front();
}

}  // namespace vornik::bench
