/*
 * Builds a throwaway certificate authority and a server certificate by running the openssl program
 * three times in one directory. The runs share state only through files there: the first writes
 * ca.key and ca.pem, the second server.key and server.csr, and the third joins these with
 * server.ext into server.pem. Their order is therefore fixed, and the first failure stops the
 * chain and gives false.
 */
#pragma once

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include "support/inbox.h"

namespace vornik::service {

// Runs openssl in `directory`; whether it succeeded.
inline bool openssl(const QString& directory, const QStringList& arguments) {
    QProcess process;
    process.setWorkingDirectory(directory);
    process.setProcessChannelMode(QProcess::MergedChannels);
    // With both channels merged, this one redirection discards errors as well as output.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(QStringLiteral("openssl"), arguments);
    // This is false too when openssl cannot be started or outlasts the timeout.
    return process.waitForFinished(timeoutMs) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// ca.pem, and server.pem with server.key for localhost and 127.0.0.1, signed by it.
inline bool makeCertificates(const QString& directory) {
    QFile extensions(directory + "/server.ext");
    if (!extensions.open(QIODevice::WriteOnly)) return false;
    extensions.write(
        "subjectAltName=DNS:localhost,IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
        "extendedKeyUsage=serverAuth\n");
    // Closing flushes the text, which the third openssl run reads from disk.
    extensions.close();
    const QStringList ec{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    return openssl(directory, QStringList{"req", "-x509"} + ec +
                                  QStringList{"-keyout", "ca.key", "-out", "ca.pem", "-days", "2",
                                              "-subj", "/CN=Vornik test authority"}) &&
           openssl(directory, QStringList{"req"} + ec +
                                  QStringList{"-keyout", "server.key", "-out", "server.csr",
                                              "-subj", "/CN=localhost"}) &&
           openssl(directory, {"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey",
                               "ca.key", "-CAcreateserial", "-out", "server.pem", "-days", "2",
                               "-extfile", "server.ext"});
}

}  // namespace vornik::service
