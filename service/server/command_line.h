#pragma once

#include <chrono>
#include <optional>
#include <variant>

#include <QByteArray>
#include <QHostAddress>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>

#include "rules/attempt_limiter.h"
#include "server/connection_limits.h"

namespace vornik::service {

// What the service runs with, every value checked and every file it names already read.
struct ServiceSettings {
    QString listen;  // as given, for saying where listening failed
    QHostAddress address;
    quint16 port = 0;
    std::chrono::seconds expiry{0};
    QStringList iceServers;
    AttemptLimits limits;
    ConnectionLimits connections;
    std::optional<QSslConfiguration> tls;
    std::optional<QByteArray> techSecret;
};

// The help text, for standard output; asking for it is no error.
struct HelpRequested {
    QString text;
};

// Why the service does not start, for standard error behind the program's name, and the exit
// status: 1 for an option the parser does not know or that lacks its value, as Qt's own
// parsing has it, and 2 for a value the service does not take.
struct CommandLineRefused {
    QString message;
    int exitStatus = 2;
};

using CommandLine = std::variant<ServiceSettings, HelpRequested, CommandLineRefused>;

// `arguments` as QCoreApplication::arguments() gives them, the program first. Reads the
// certificate, key and secret files named; prints nothing and never exits.
CommandLine readCommandLine(const QStringList& arguments);

}  // namespace vornik::service
