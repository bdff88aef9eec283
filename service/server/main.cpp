#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>


#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QUrl>

#include "adapters/qt/termination_signals.h"
#include "server/epoll_dispatcher.h"
#include "server/service.h"

namespace {

constexpr int defaultExpirySeconds = 900;
constexpr int maxExpirySeconds = 7 * 24 * 3600;
constexpr int maxCount = 1000000;
constexpr int minSecretLength = 12;

struct Endpoint {
    QHostAddress address;
    quint16 port = 0;
};

std::optional<Endpoint> parseEndpoint(const QString& text) {
    const qsizetype colon = text.lastIndexOf(u':');
    if (colon <= 0) return std::nullopt;
    QString host = text.left(colon);
    if (host.startsWith(u'[') && host.endsWith(u']')) host = host.mid(1, host.size() - 2);
    bool ok = false;
    const uint port = text.mid(colon + 1).toUInt(&ok);
    if (!ok || port > 65535) return std::nullopt;
    Endpoint endpoint{QHostAddress(host), static_cast<quint16>(port)};
    if (host == u"localhost") endpoint.address = QHostAddress(QHostAddress::LocalHost);
    if (endpoint.address.isNull()) return std::nullopt;
    return endpoint;
}

// The pages hand these to the browser as they are: a scheme the browser knows and a host,
// in short printable ASCII.
bool isIceServer(const QString& text) {
    constexpr qsizetype maxLength = 256;
    if (text.size() > maxLength) return false;
    if (!std::all_of(text.begin(), text.end(),
                     [](QChar c) { return c.unicode() > u' ' && c.unicode() <= u'~'; })) {
        return false;
    }
    for (const char* scheme : {"stun:", "stuns:", "turn:", "turns:"}) {
        if (text.startsWith(QLatin1String(scheme)) &&
            text.size() > qsizetype(std::strlen(scheme))) {
            return true;
        }
    }
    return false;
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// The certificate chain and key for TLS; nothing, with the reason, when they do not do.
std::optional<QSslConfiguration> readTls(const QString& certPath, const QString& keyPath,
                                         QString& problem) {
    if (certPath.isEmpty() || keyPath.isEmpty()) {
        problem = QStringLiteral("--tls-cert and --tls-key go together");
        return std::nullopt;
    }
    const QList<QSslCertificate> chain = QSslCertificate::fromData(readFile(certPath), QSsl::Pem);
    if (chain.isEmpty()) {
        problem = QStringLiteral("--tls-cert %1 holds no PEM certificate").arg(certPath);
        return std::nullopt;
    }
    const QByteArray keyData = readFile(keyPath);
    QSslKey key;
    for (const QSsl::KeyAlgorithm algorithm : {QSsl::Ec, QSsl::Rsa}) {
        key = QSslKey(keyData, algorithm, QSsl::Pem);
        if (!key.isNull()) break;
    }
    if (key.isNull()) {
        problem = QStringLiteral("--tls-key %1 holds no PEM EC or RSA private key").arg(keyPath);
        return std::nullopt;
    }
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificateChain(chain);
    config.setPrivateKey(key);
    config.setProtocol(QSsl::TlsV1_2OrLater);
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    return config;
}

}  // namespace

int main(int argc, char** argv) {
    // Before any thread exists, so that no thread of the service takes these signals.
    vornik::TerminationSignals terminations;
    // Set before the application exists, so that its main thread runs on it; Qt owns it then.
    auto dispatcher = std::make_unique<vornik::service::EpollEventDispatcher>();
    if (dispatcher->usable()) QCoreApplication::setEventDispatcher(dispatcher.release());
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vornik-service"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Local Vornik service: the customer page at /, the technician console at /tech and "
        "the helper's endpoint at /ws/helper, all on one address."));
    parser.addHelpOption();
    const QCommandLineOption listenOption(
        QStringLiteral("listen"),
        QStringLiteral("Address to listen on (default 127.0.0.1:8765). Port 0 picks a free port; "
                       "the address is printed either way."),
        QStringLiteral("host:port"), QStringLiteral("127.0.0.1:8765"));
    const QCommandLineOption expireOption(
        QStringLiteral("expire-seconds"),
        QStringLiteral("Seconds without activity after which a visit ends (default %1).")
            .arg(defaultExpirySeconds),
        QStringLiteral("seconds"), QString::number(defaultExpirySeconds));
    const QCommandLineOption iceOption(
        QStringLiteral("ice-server"),
        QStringLiteral("STUN or TURN server for the screen picture's peer connection, such as "
                       "stun:stun.example.org:3478; may be given more than once. Without one, "
                       "the pages reach each other on a local network only."),
        QStringLiteral("url"));
    const vornik::service::AttemptLimits defaults;
    const QCommandLineOption freeFailuresOption(
        QStringLiteral("free-failures"),
        QStringLiteral("Wrong reference numbers one address may send before each further one "
                       "doubles its wait, from a second up to an hour (default %1).")
            .arg(defaults.freeFailures),
        QStringLiteral("count"), QString::number(defaults.freeFailures));
    const QCommandLineOption failureRateOption(
        QStringLiteral("failures-per-second"),
        QStringLiteral("Wrong reference numbers per second over all addresses; beyond it only "
                       "addresses with at most one recent wrong number are heard (default %1).")
            .arg(defaults.failuresPerSecond),
        QStringLiteral("rate"), QString::number(defaults.failuresPerSecond));
    const QCommandLineOption helpersOption(
        QStringLiteral("helpers-per-address"),
        QStringLiteral("Helper connections open at once from one address (default %1).")
            .arg(defaults.helpersPerAddress),
        QStringLiteral("count"), QString::number(defaults.helpersPerAddress));
    const QCommandLineOption certOption(
        QStringLiteral("tls-cert"),
        QStringLiteral("PEM certificate (with its chain) to serve HTTPS and WSS with; needs "
                       "--tls-key. Without them the service listens on loopback only."),
        QStringLiteral("file"));
    const QCommandLineOption keyOption(QStringLiteral("tls-key"),
                                       QStringLiteral("PEM private key of --tls-cert."),
                                       QStringLiteral("file"));
    parser.addOption(listenOption);
    parser.addOption(expireOption);
    const QCommandLineOption clearTextOption(
        QStringLiteral("clear-text-off-loopback"),
        QStringLiteral("Listen off loopback without TLS. Only for a test network that nobody "
                       "else reaches: input and pages then cross it in clear text."));
    parser.addOption(certOption);
    parser.addOption(keyOption);
    const QCommandLineOption secretOption(
        QStringLiteral("tech-secret-file"),
        QStringLiteral("File holding the secret technicians sign in with at /sign-in. Without "
                       "it a secret is made at start and a link that signs in once is printed "
                       "here."),
        QStringLiteral("file"));
    parser.addOption(clearTextOption);
    parser.addOption(secretOption);
    parser.addOption(iceOption);
    parser.addOption(freeFailuresOption);
    parser.addOption(failureRateOption);
    parser.addOption(helpersOption);
    parser.process(app);

    const std::optional<Endpoint> endpoint = parseEndpoint(parser.value(listenOption));
    if (!endpoint) {
        std::fprintf(stderr, "vornik-service: --listen wants HOST:PORT, such as 127.0.0.1:8765\n");
        return 2;
    }
    bool ok = false;
    const int expirySeconds = parser.value(expireOption).toInt(&ok);
    if (!ok || expirySeconds < 1 || expirySeconds > maxExpirySeconds) {
        std::fprintf(stderr, "vornik-service: --expire-seconds wants a whole number from 1 to %d\n",
                     maxExpirySeconds);
        return 2;
    }

    const QStringList iceServers = parser.values(iceOption);
    for (const QString& server : iceServers) {
        if (!isIceServer(server)) {
            std::fprintf(stderr,
                         "vornik-service: --ice-server wants a stun:, stuns:, turn: or turns: URL, "
                         "not %s\n",
                         qPrintable(server));
            return 2;
        }
    }

    vornik::service::AttemptLimits limits;
    limits.freeFailures = parser.value(freeFailuresOption).toInt(&ok);
    if (!ok || limits.freeFailures < 0 || limits.freeFailures > maxCount) {
        std::fprintf(stderr, "vornik-service: --free-failures wants a whole number from 0 to %d\n",
                     maxCount);
        return 2;
    }
    limits.failuresPerSecond = parser.value(failureRateOption).toDouble(&ok);
    if (!ok || !(limits.failuresPerSecond >= 0.001) || limits.failuresPerSecond > maxCount) {
        std::fprintf(stderr,
                     "vornik-service: --failures-per-second wants a number from 0.001 to %d\n",
                     maxCount);
        return 2;
    }
    limits.helpersPerAddress = parser.value(helpersOption).toInt(&ok);
    if (!ok || limits.helpersPerAddress < 1 || limits.helpersPerAddress > maxCount) {
        std::fprintf(stderr,
                     "vornik-service: --helpers-per-address wants a whole number from 1 to %d\n",
                     maxCount);
        return 2;
    }

    std::optional<QSslConfiguration> tls;
    if (parser.isSet(certOption) || parser.isSet(keyOption)) {
        QString problem;
        tls = readTls(parser.value(certOption), parser.value(keyOption), problem);
        if (!tls) {
            std::fprintf(stderr, "vornik-service: %s\n", qPrintable(problem));
            return 2;
        }
    } else if (!endpoint->address.isLoopback() && !parser.isSet(clearTextOption)) {
        std::fprintf(
            stderr,
            "vornik-service: without --tls-cert and --tls-key the service listens on "
            "loopback only, since remote control must not cross a network in clear text\n");
        return 2;
    }

    std::optional<QByteArray> techSecret;
    if (parser.isSet(secretOption)) {
        QFile file(parser.value(secretOption));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "vornik-service: cannot read --tech-secret-file %s\n",
                         qPrintable(parser.value(secretOption)));
            return 2;
        }
        techSecret = file.readAll().trimmed();
        if (techSecret->size() < minSecretLength) {
            std::fprintf(stderr,
                         "vornik-service: the secret in --tech-secret-file needs at least %d "
                         "characters\n",
                         minSecretLength);
            return 2;
        }
    }

    // The service then shuts down like on any other exit.
    terminations.watch(&app, [] { QCoreApplication::quit(); });
    vornik::service::Service service{std::chrono::seconds(expirySeconds), limits, iceServers,
                                     std::move(techSecret)};
    const quint16 port = service.listen(endpoint->address, endpoint->port, tls);
    if (port == 0) {
        std::fprintf(stderr, "vornik-service: cannot listen on %s\n",
                     qPrintable(parser.value(listenOption)));
        return 1;
    }
    QUrl url;
    url.setScheme(tls ? QStringLiteral("https") : QStringLiteral("http"));
    url.setHost(endpoint->address.toString());
    url.setPort(port);
    std::printf("listening on %s\n", qPrintable(url.toString()));
    // Printed here only, for whoever started the service; it is spent by its one use.
    if (!service.oneTimeSecret().isEmpty()) {
        url.setPath(QStringLiteral("/sign-in"));
        url.setQuery(QStringLiteral("secret=") + QString::fromLatin1(service.oneTimeSecret()));
        std::printf("technician sign-in: %s\n", qPrintable(url.toString()));
    }
    std::fflush(stdout);
    return QCoreApplication::exec();
}
