/*
 * Turns the command line into one of four outcomes: help on stdout, a refusal with its own exit
 * status, a technician command run on the standard streams, or the running service. Signal
 * handling, event dispatcher and application are created in that order, and the arguments are read
 * only once the application exists. For the service, `serve` settles limits, audit log, Redis and
 * proxies before it opens the port, prints the address and hands control to the event loop. It
 * returns 2 when the audit log cannot be opened and 1 when it cannot listen.
 */
#include <cstdio>
#include <memory>
#include <utility>
#include <variant>

#include <QCoreApplication>
#include <QUrl>

#include "adapters/qt/termination_signals.h"
#include "server/audit_log.h"
#include "server/command_line.h"
#include "server/epoll_dispatcher.h"
#include "server/file_limit.h"
#include "server/service.h"
#include "server/technician_command.h"

namespace {

// Listens as the settings say and runs until told to stop.
int serve(const vornik::service::ServiceSettings& settings,
          vornik::TerminationSignals& terminations, QCoreApplication& app) {
    // The service then shuts down like on any other exit.
    terminations.watch(&app, [] { QCoreApplication::quit(); });
    // A copy, so that the configured total stays at hand for the comparison below: with 10000
    // configured and 4000 returned, the warning names 4000 and the service gets 4000.
    vornik::service::ConnectionLimits connections = settings.connections;
    connections.total = vornik::service::connectionsWithinFileLimit(connections.total);
    if (connections.total < settings.connections.total) {
        std::fprintf(stderr, "vornik-service: at most %d connections fit the open-file limit\n",
                     connections.total);
    }
    const vornik::service::Technicians technicians{settings.techSecret, settings.accountsFile,
                                                   settings.localTechnician};
    vornik::service::Service service{settings.expiry, settings.limits, connections,
                                     settings.iceServers, technicians};
    if (settings.auditFile) {
        std::unique_ptr<vornik::service::AuditLog> audit =
            vornik::service::openAuditLog(*settings.auditFile);
        if (!audit) {
            std::fprintf(stderr, "vornik-service: cannot append to --audit %s\n",
                         qPrintable(*settings.auditFile));
            return 2;
        }
        // Ownership passes to the service before it listens.
        service.keepAudit(std::move(audit));
    }
    if (settings.redis) service.shareThrough(*settings.redis);
    service.trustProxies(vornik::service::TrustedProxies(settings.trustedProxies));
    // Everything above is set by the time the port opens. The URL below takes the port returned
    // here, not the one asked for.
    const quint16 port = service.listen(settings.address, settings.port, settings.tls);
    if (port == 0) {
        std::fprintf(stderr, "vornik-service: cannot listen on %s\n", qPrintable(settings.listen));
        return 1;
    }
    QUrl url;
    url.setScheme(settings.tls ? QStringLiteral("https") : QStringLiteral("http"));
    url.setHost(settings.address.toString());
    url.setPort(port);
    std::printf("listening on %s\n", qPrintable(url.toString()));
    // Printed here only, for whoever started the service; it is spent by its one use.
    if (!service.oneTimeSecret().isEmpty()) {
        url.setPath(QStringLiteral("/sign-in"));
        url.setQuery(QStringLiteral("secret=") + QString::fromLatin1(service.oneTimeSecret()));
        std::printf("technician sign-in: %s\n", qPrintable(url.toString()));
    }
    // Into a pipe or file stdout is buffered in full, and exec() returns only at shutdown;
    // unflushed, these lines would reach their reader that late.
    std::fflush(stdout);
    return QCoreApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
    // Before any thread exists, so that no thread of the service takes these signals.
    vornik::TerminationSignals terminations;
    // Set before the application exists, so that its main thread runs on it; Qt owns it then.
    auto dispatcher = std::make_unique<vornik::service::EpollEventDispatcher>();
    // If it is not usable, the unique_ptr keeps it and Qt creates its default dispatcher.
    if (dispatcher->usable()) QCoreApplication::setEventDispatcher(dispatcher.release());
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vornik-service"));

    const vornik::service::CommandLine line =
        vornik::service::readCommandLine(QCoreApplication::arguments());
    if (const auto* help = std::get_if<vornik::service::HelpRequested>(&line)) {
        std::fputs(qPrintable(help->text), stdout);
        return 0;
    }
    if (const auto* refused = std::get_if<vornik::service::CommandLineRefused>(&line)) {
        std::fprintf(stderr, "vornik-service: %s\n", qPrintable(refused->message));
        return refused->exitStatus;
    }
    if (const auto* command = std::get_if<vornik::service::TechnicianCommand>(&line)) {
        return vornik::service::runTechnicianCommand(*command, stdin, stdout, stderr);
    }
    // Throws std::bad_variant_access if the variant holds anything else, so a new alternative
    // needs its own branch above.
    return serve(std::get<vornik::service::ServiceSettings>(line), terminations, app);
}
