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
#include "server/redis_address.h"
#include "server/technician_command.h"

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
    // The technicians' accounts file, followed while the service runs; without one, a local
    // account of this name signs in once through the printed link.
    std::optional<QString> accountsFile;
    QString localTechnician;
    // Where each visit's steps are recorded; nothing records them without it.
    std::optional<QString> auditFile;
    // The Redis that the instances share; without it this instance shares nothing.
    std::optional<RedisAddress> redis;
    // Proxies whose X-Forwarded-For and X-Forwarded-Proto are believed; none by default.
    QList<QHostAddress> trustedProxies;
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

using CommandLine =
    std::variant<ServiceSettings, HelpRequested, CommandLineRefused, TechnicianCommand>;

// `arguments` as QCoreApplication::arguments() gives them, the program first. Reads the
// certificate, key and secret files named; prints nothing and never exits. A first argument
// `technician` asks for that subcommand instead.
CommandLine readCommandLine(const QStringList& arguments);

}  // namespace vornik::service
