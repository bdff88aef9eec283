/*
 * Turns the program's arguments into one of four results: the service's settings, a technician
 * command, a help text or a refusal with its message. readCommandLine() first sends `technician`
 * to a parser of its own; otherwise it declares the options, parses, and lets readValues() check
 * them one by one into a ServiceSettings. Each reader returns a Problem, and the first one ends
 * the reading, so half-filled settings never leave here. Order matters in one place: the transport
 * check needs the address that readEndpoint() stored.
 */
#include "server/command_line.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFile>
#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>

#include "server/accounts.h"

namespace vornik::service {

namespace {

constexpr int defaultExpirySeconds = 900;
// A week, 604800 seconds, which fits an int with room to spare.
constexpr int maxExpirySeconds = 7 * 24 * 3600;
// The upper bound shared by the counts and by the failure rate.
constexpr int maxCount = 1000000;
// Counted after the white space around the secret is trimmed.
constexpr int minSecretLength = 12;

// What will not do, in the words the service says it; nothing when all is well.
using Problem = std::optional<QString>;

// A whole-number limit of connections: its option, range and where it goes.
struct ConnectionOption {
    // Without the leading dashes: the parser takes it so, and readWholeNumber() adds them in its
    // messages.
    const char* name;
    const char* help;  // %1 stands for the default
    const char* valueName;
    // Both bounds are themselves allowed. A least of 0 is for options where 0 has a meaning, such
    // as waiting for ever.
    int least;
    int most;
    // Plain function pointers, which lambdas without captures convert to, so that the table can be
    // constexpr. Each pair must read and write the same member: get supplies the default shown in
    // the help, set stores what was given.
    int (*get)(const ConnectionLimits&);
    void (*set)(ConnectionLimits&, int);
};

// The narrowing to int loses nothing for values set through the options, which go up to 3600.
int seconds(std::chrono::seconds value) {
    return static_cast<int>(value.count());
}

// In the order --help lists them.
constexpr ConnectionOption connectionOptions[] = {
    {"request-seconds",
     "Seconds a connection has to send a whole request, head and body, from its opening or "
     "the end of its previous request; then it is closed (default %1).",
     "seconds", 1, 3600, [](const ConnectionLimits& l) { return seconds(l.request); },
     [](ConnectionLimits& l, int v) { l.request = std::chrono::seconds(v); }},
    {"max-header-bytes",
     "Bytes of a request's head; a longer one is answered 431 and closed (default %1).", "bytes",
     1024, 1 << 20, [](const ConnectionLimits& l) { return static_cast<int>(l.headBytes); },
     [](ConnectionLimits& l, int v) { l.headBytes = v; }},
    {"max-body-bytes",
     "Bytes of a request's body; a longer one is answered 413 and closed (default %1).", "bytes", 0,
     1 << 24, [](const ConnectionLimits& l) { return static_cast<int>(l.bodyBytes); },
     [](ConnectionLimits& l, int v) { l.bodyBytes = v; }},
    {"connections-per-address",
     "Connections of every kind open at once from one address (an IPv6 address's /64); "
     "further ones are closed as they come (default %1).",
     "count", 1, maxCount, [](const ConnectionLimits& l) { return l.perAddress; },
     [](ConnectionLimits& l, int v) { l.perAddress = v; }},
    {"max-connections",
     "Connections open at once over all addresses; kept below the open-file limit, which the "
     "service raises to its hard limit at start (default %1).",
     "count", 1, maxCount, [](const ConnectionLimits& l) { return l.total; },
     [](ConnectionLimits& l, int v) { l.total = v; }},
    {"helper-first-message-seconds",
     "Seconds a helper's socket has to send its first message; 0 waits for ever (default %1).",
     "seconds", 0, 3600, [](const ConnectionLimits& l) { return seconds(l.helper.firstMessage); },
     [](ConnectionLimits& l, int v) { l.helper.firstMessage = std::chrono::seconds(v); }},
    {"customer-first-message-seconds",
     "Seconds a customer page's socket has to send its first message; 0 waits for ever "
     "(default %1).",
     "seconds", 0, 3600,
     [](const ConnectionLimits& l) { return seconds(l.customerPage.firstMessage); },
     [](ConnectionLimits& l, int v) { l.customerPage.firstMessage = std::chrono::seconds(v); }},
    {"console-first-message-seconds",
     "Seconds a console's socket has to send its first message; 0 waits for ever (default %1).",
     "seconds", 0, 3600, [](const ConnectionLimits& l) { return seconds(l.console.firstMessage); },
     [](ConnectionLimits& l, int v) { l.console.firstMessage = std::chrono::seconds(v); }},
    {"helper-frames-per-second",
     "WebSocket messages per second a helper may send, in bursts of up to two seconds' worth; "
     "beyond it its socket is closed (default %1).",
     "count", 1, maxCount, [](const ConnectionLimits& l) { return l.helper.framesPerSecond; },
     [](ConnectionLimits& l, int v) { l.helper.framesPerSecond = v; }},
    {"customer-frames-per-second", "The same for a customer page (default %1).", "count", 1,
     maxCount, [](const ConnectionLimits& l) { return l.customerPage.framesPerSecond; },
     [](ConnectionLimits& l, int v) { l.customerPage.framesPerSecond = v; }},
    {"console-frames-per-second", "The same for a technician's console (default %1).", "count", 1,
     maxCount, [](const ConnectionLimits& l) { return l.console.framesPerSecond; },
     [](ConnectionLimits& l, int v) { l.console.framesPerSecond = v; }},
};

QCommandLineOption makeOption(const ConnectionOption& option) {
    // The default comes from a freshly made ConnectionLimits, so the limits are written down once,
    // in that type. The same text fills %1 in the help and serves as the option's default value,
    // which means that parser.value() gives a number to read even when the option is not on the
    // command line.
    const QString value = QString::number(option.get(ConnectionLimits{}));
    return QCommandLineOption(QString::fromLatin1(option.name),
                              QString::fromLatin1(option.help).arg(value),
                              QString::fromLatin1(option.valueName), value);
}

// Each option with its help text and default.
struct Options {
    // Must stay the first member: members are initialised in the order they are declared, and the
    // limit options below read it for their help texts and defaults.
    const AttemptLimits defaults;
    const QCommandLineOption listen{
        QStringLiteral("listen"),
        QStringLiteral("Address to listen on (default 127.0.0.1:8765). Port 0 picks a free port; "
                       "the address is printed either way."),
        QStringLiteral("host:port"), QStringLiteral("127.0.0.1:8765")};
    const QCommandLineOption expire{
        QStringLiteral("expire-seconds"),
        QStringLiteral("Seconds without activity after which a visit ends (default %1).")
            .arg(defaultExpirySeconds),
        QStringLiteral("seconds"), QString::number(defaultExpirySeconds)};
    // No default value here, nor for the other options that name a file: whether such an option
    // was given is asked with isSet(), and value() is empty when it was not.
    const QCommandLineOption cert{
        QStringLiteral("tls-cert"),
        QStringLiteral("PEM certificate (with its chain) to serve HTTPS and WSS with; needs "
                       "--tls-key. Without them the service listens on loopback only."),
        QStringLiteral("file")};
    const QCommandLineOption key{QStringLiteral("tls-key"),
                                 QStringLiteral("PEM private key of --tls-cert."),
                                 QStringLiteral("file")};
    const QCommandLineOption clearText{
        QStringLiteral("clear-text-off-loopback"),
        QStringLiteral("Listen off loopback without TLS. Only for a test network that nobody "
                       "else reaches: input and pages then cross it in clear text.")};
    const QCommandLineOption secret{
        QStringLiteral("tech-secret-file"),
        QStringLiteral("File holding the secret technicians sign in with at /sign-in. Without "
                       "it a secret is made at start and a link that signs in once is printed "
                       "here."),
        QStringLiteral("file")};
    const QCommandLineOption accounts{
        QStringLiteral("accounts"),
        QStringLiteral("File of the technicians' accounts, kept with `vornik-service technician`; "
                       "changes take effect at once. Without it a local account signs in once "
                       "through a link printed here."),
        QStringLiteral("file")};
    const QCommandLineOption localTechnician{
        QStringLiteral("local-technician"),
        QStringLiteral("Name customers are shown for the local account of the printed link "
                       "(default Technician)."),
        QStringLiteral("name"), QStringLiteral("Technician")};
    const QCommandLineOption audit{
        QStringLiteral("audit"),
        QStringLiteral("Record each visit's steps: who asked for control, whether it was allowed, "
                       "how and when it ended. Under systemd to the journal, elsewhere as JSON "
                       "lines appended to this file. Off by default: the records name customers."),
        QStringLiteral("file")};
    const QCommandLineOption redis{
        QStringLiteral("redis"),
        QStringLiteral("Share reference numbers, wrong-number counts, technicians' sessions and "
                       "helper sockets per address with the other instances, and join visits "
                       "whose sockets are on different instances, through the Redis at this URL, "
                       "redis://host:port or unix:///path. Off by default: one instance shares "
                       "nothing."),
        QStringLiteral("url")};
    const QCommandLineOption ice{
        QStringLiteral("ice-server"),
        QStringLiteral("STUN or TURN server for the screen picture's peer connection, such as "
                       "stun:stun.example.org:3478; may be given more than once. Without one, "
                       "the pages reach each other on a local network only."),
        QStringLiteral("url")};
    const QCommandLineOption freeFailures{
        QStringLiteral("free-failures"),
        QStringLiteral("Wrong reference numbers one address may send before each further one "
                       "doubles its wait, from a second up to an hour (default %1).")
            .arg(defaults.freeFailures),
        QStringLiteral("count"), QString::number(defaults.freeFailures)};
    const QCommandLineOption failureRate{
        QStringLiteral("failures-per-second"),
        QStringLiteral("Wrong reference numbers per second over all addresses; beyond it only "
                       "addresses with at most one recent wrong number are heard (default %1).")
            .arg(defaults.failuresPerSecond),
        QStringLiteral("rate"), QString::number(defaults.failuresPerSecond)};
    const QCommandLineOption helpers{
        QStringLiteral("helpers-per-address"),
        QStringLiteral("Helper connections open at once from one address (default %1).")
            .arg(defaults.helpersPerAddress),
        QStringLiteral("count"), QString::number(defaults.helpersPerAddress)};
    const QCommandLineOption trustedProxy{
        QStringLiteral("trusted-proxy"),
        QStringLiteral("IP address of a proxy in front, such as HAProxy: its connections count "
                       "under the client its X-Forwarded-For names, and its X-Forwarded-Proto "
                       "says whether the browser came over TLS. May be given more than once; "
                       "no one else's such headers are believed."),
        QStringLiteral("address")};
    // Made in the order of connectionOptions, one for one. readValues() pairs the two lists by
    // index, so neither may be sorted or filtered on its own.
    const QList<QCommandLineOption> connections = [] {
        QList<QCommandLineOption> made;
        for (const ConnectionOption& option : connectionOptions) made.append(makeOption(option));
        return made;
    }();
};

Problem readEndpoint(const QString& text, ServiceSettings& settings) {
    const Problem wrong = QStringLiteral("--listen wants HOST:PORT, such as 127.0.0.1:8765");
    // The last colon parts host from port, since an IPv6 address has colons of its own: [::1]:8765
    // splits into [::1] and 8765, and the brackets are taken off next.
    const qsizetype colon = text.lastIndexOf(u':');
    // Refuses text without a colon, where the index is -1, and text with nothing before it, where
    // it is 0. An empty host therefore never comes to mean every address.
    if (colon <= 0) return wrong;
    QString host = text.left(colon);
    if (host.startsWith(u'[') && host.endsWith(u']')) host = host.mid(1, host.size() - 2);
    bool ok = false;
    const uint port = text.mid(colon + 1).toUInt(&ok);
    // toUInt() has already failed on an empty, negative or non-numeric port. The upper bound keeps
    // the cast to quint16 below from wrapping: 65536 would otherwise become 0, which picks a free
    // port.
    if (!ok || port > 65535) return wrong;
    // QHostAddress reads numeric addresses and looks up no names, so localhost is translated by
    // hand and any other host name is refused as null.
    const QHostAddress address =
        host == u"localhost" ? QHostAddress(QHostAddress::LocalHost) : QHostAddress(host);
    if (address.isNull()) return wrong;
    settings.listen = text;
    settings.address = address;
    settings.port = static_cast<quint16>(port);
    return std::nullopt;
}

// The pages hand these to the browser as they are: a scheme the browser knows and a host,
// in short printable ASCII.
bool isIceServer(const QString& text) {
    constexpr qsizetype maxLength = 256;
    if (text.size() > maxLength) return false;
    // From '!' to '~': a space, a control character or a letter beyond ASCII refuses the whole
    // URL.
    if (!std::all_of(text.begin(), text.end(),
                     [](QChar c) { return c.unicode() > u' ' && c.unicode() <= u'~'; })) {
        return false;
    }
    for (const char* scheme : {"stun:", "stuns:", "turn:", "turns:"}) {
        // Something must follow the scheme: "stun:" alone is 5 characters, not more than 5, and
        // fails. The comparison minds case, so a scheme in capitals is refused too.
        if (text.startsWith(QLatin1String(scheme)) &&
            text.size() > qsizetype(std::strlen(scheme))) {
            return true;
        }
    }
    return false;
}

Problem readIceServers(const QStringList& servers, ServiceSettings& settings) {
    for (const QString& server : servers) {
        if (!isIceServer(server)) {
            return QStringLiteral("--ice-server wants a stun:, stuns:, turn: or turns: URL, not %1")
                .arg(server);
        }
    }
    // Stored once the whole list has passed. With no --ice-server the list is empty, which is
    // allowed.
    settings.iceServers = servers;
    return std::nullopt;
}

Problem readTrustedProxies(const QStringList& addresses, ServiceSettings& settings) {
    for (const QString& text : addresses) {
        const QHostAddress address(text);
        if (address.isNull()) {
            return QStringLiteral("--trusted-proxy wants an IP address, not %1").arg(text);
        }
        // Added one at a time, so a later bad address leaves the earlier ones in `settings`; that
        // does no harm, as readCommandLine() drops the settings on any problem.
        settings.trustedProxies.append(address);
    }
    return std::nullopt;
}

Problem readWholeNumber(const QString& option, const QString& text, int least, int most, int& to) {
    bool ok = false;
    const int value = text.toInt(&ok);
    // toInt() fails on trailing letters, on fractions and on numbers too large for an int, so
    // "12x", "1.5" and "99999999999" all end here along with values outside the range.
    if (!ok || value < least || value > most) {
        return QStringLiteral("--%1 wants a whole number from %2 to %3")
            .arg(option)
            .arg(least)
            .arg(most);
    }
    // Written on success alone; after a problem the caller's variable still holds what it had
    // before.
    to = value;
    return std::nullopt;
}

Problem readFailureRate(const QString& text, double& to) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !(value >= 0.001) || value > maxCount) {
        return QStringLiteral("--failures-per-second wants a number from 0.001 to %1")
            .arg(maxCount);
    }
    to = value;
    return std::nullopt;
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as empty, so the callers report it in the same words as a
    // file without a certificate or key.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// The certificate chain and key for TLS.
Problem readTls(const QString& certPath, const QString& keyPath, ServiceSettings& settings) {
    // Reached when at least one of the two options was given; the one left out has an empty value
    // and is caught here.
    if (certPath.isEmpty() || keyPath.isEmpty()) {
        return QStringLiteral("--tls-cert and --tls-key go together");
    }
    const QList<QSslCertificate> chain = QSslCertificate::fromData(readFile(certPath), QSsl::Pem);
    if (chain.isEmpty())
        return QStringLiteral("--tls-cert %1 holds no PEM certificate").arg(certPath);
    const QByteArray keyData = readFile(keyPath);
    QSslKey key;
    // QSslKey has to be told the algorithm, and the option does not ask for it, so each is tried
    // in turn until one gives a key. No passphrase is passed, so an encrypted key ends in the
    // message below.
    for (const QSsl::KeyAlgorithm algorithm : {QSsl::Ec, QSsl::Rsa}) {
        key = QSslKey(keyData, algorithm, QSsl::Pem);
        if (!key.isNull()) break;
    }
    if (key.isNull()) {
        return QStringLiteral("--tls-key %1 holds no PEM EC or RSA private key").arg(keyPath);
    }
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificateChain(chain);
    config.setPrivateKey(key);
    config.setProtocol(QSsl::TlsV1_2OrLater);
    // As the server's side of TLS, this asks browsers and helpers for no certificate of their own.
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    settings.tls = std::move(config);
    return std::nullopt;
}

Problem readTransport(const QCommandLineParser& parser, const Options& options,
                      ServiceSettings& settings) {
    // Either TLS option settles the matter: with a working pair any listening address will do, and
    // a failing pair is an error, never a fall back to clear text.
    if (parser.isSet(options.cert) || parser.isSet(options.key)) {
        return readTls(parser.value(options.cert), parser.value(options.key), settings);
    }
    if (!settings.address.isLoopback() && !parser.isSet(options.clearText)) {
        return QStringLiteral(
            "without --tls-cert and --tls-key the service listens on loopback only, since remote "
            "control must not cross a network in clear text");
    }
    return std::nullopt;
}

Problem readTechnicians(const QCommandLineParser& parser, const Options& options,
                        ServiceSettings& settings) {
    if (parser.isSet(options.accounts)) {
        const QString path = parser.value(options.accounts);
        // Loaded just to refuse a bad file at start. The accounts themselves are dropped and the
        // path alone is kept; an empty file passes, as it is a valid list of none.
        if (!loadAccounts(path)) {
            return QStringLiteral("cannot read the accounts in --accounts %1").arg(path);
        }
        settings.accountsFile = path;
    }
    // Checked even when --accounts is given. Left out, the option yields its default, Technician,
    // so a problem here means a name that was typed.
    const std::optional<QString> name = readDisplayName(parser.value(options.localTechnician));
    if (!name) {
        return QStringLiteral("--local-technician wants a name of 1 to 64 visible characters");
    }
    settings.localTechnician = *name;
    // The path is stored without opening the file, so one that cannot be written is not noticed
    // here.
    if (parser.isSet(options.audit)) settings.auditFile = parser.value(options.audit);
    return std::nullopt;
}

Problem readRedis(const QCommandLineParser& parser, const Options& options,
                  ServiceSettings& settings) {
    // Leaving settings.redis unset is how the service is told to share nothing, so no default
    // address is filled in.
    if (!parser.isSet(options.redis)) return std::nullopt;
    settings.redis = readRedisAddress(parser.value(options.redis));
    if (!settings.redis) {
        return QStringLiteral("--redis wants redis://HOST:PORT or unix:///PATH");
    }
    return std::nullopt;
}

Problem readSecret(const QString& path, ServiceSettings& settings) {
    QFile file(path);
    // Opened here and not through readFile(), so that a file that cannot be read gets its own
    // message instead of being called too short.
    if (!file.open(QIODevice::ReadOnly)) {
        return QStringLiteral("cannot read --tech-secret-file %1").arg(path);
    }
    // Trimming drops the newline an editor leaves at the end, which would otherwise be part of the
    // secret. It is done before measuring: 11 characters and a newline make 12 bytes in the file,
    // but are refused.
    const QByteArray secret = file.readAll().trimmed();
    if (secret.size() < minSecretLength) {
        return QStringLiteral("the secret in --tech-secret-file needs at least %1 characters")
            .arg(minSecretLength);
    }
    settings.techSecret = secret;
    return std::nullopt;
}

// The first value that will not do, checked in the order the service has always checked them.
Problem readValues(const QCommandLineParser& parser, const Options& options,
                   ServiceSettings& settings) {
    // A reference, so the readers below write straight into settings.limits.
    AttemptLimits& limits = settings.limits;
    int expirySeconds = 0;
    // Comes before readTransport(), which judges the address stored here.
    if (Problem problem = readEndpoint(parser.value(options.listen), settings)) return problem;
    if (Problem problem =
            readWholeNumber(QStringLiteral("expire-seconds"), parser.value(options.expire), 1,
                            maxExpirySeconds, expirySeconds)) {
        return problem;
    }
    settings.expiry = std::chrono::seconds(expirySeconds);
    if (Problem problem = readIceServers(parser.values(options.ice), settings)) return problem;
    if (Problem problem = readRedis(parser, options, settings)) return problem;
    if (Problem problem =
            readWholeNumber(QStringLiteral("free-failures"), parser.value(options.freeFailures), 0,
                            maxCount, limits.freeFailures)) {
        return problem;
    }
    if (Problem problem =
            readFailureRate(parser.value(options.failureRate), limits.failuresPerSecond)) {
        return problem;
    }
    if (Problem problem =
            readWholeNumber(QStringLiteral("helpers-per-address"), parser.value(options.helpers), 1,
                            maxCount, limits.helpersPerAddress)) {
        return problem;
    }
    for (qsizetype i = 0; i < options.connections.size(); ++i) {
        // The same index serves both lists: options.connections[i] was made from
        // connectionOptions[i], so the text parsed for an option is checked against its own range
        // and stored by its own setter.
        const ConnectionOption& option = connectionOptions[i];
        int value = 0;
        if (Problem problem = readWholeNumber(QString::fromLatin1(option.name),
                                              parser.value(options.connections[i]), option.least,
                                              option.most, value)) {
            return problem;
        }
        option.set(settings.connections, value);
    }
    if (Problem problem = readTrustedProxies(parser.values(options.trustedProxy), settings)) {
        return problem;
    }
    if (Problem problem = readTransport(parser, options, settings)) return problem;
    if (Problem problem = readTechnicians(parser, options, settings)) return problem;
    // Without the option, techSecret keeps the value ServiceSettings starts with.
    if (!parser.isSet(options.secret)) return std::nullopt;
    return readSecret(parser.value(options.secret), settings);
}

// `technician ACTION [LOGIN [NAME]] --accounts FILE`, `arguments` from ACTION on.
CommandLine readTechnicianCommand(const QStringList& arguments) {
    struct Usage {
        const char* action;
        TechnicianCommand::Action is;
        // How many words follow the action, not counting the action itself.
        qsizetype operands;
        const char* shape;
    };
    static constexpr Usage usages[] = {
        {"add", TechnicianCommand::Action::Add, 2, "add LOGIN NAME"},
        {"remove", TechnicianCommand::Action::Remove, 1, "remove LOGIN"},
        {"list", TechnicianCommand::Action::List, 0, "list"},
        {"passwd", TechnicianCommand::Action::Passwd, 1, "passwd LOGIN"},
    };
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Keeps the technicians' accounts: technician add LOGIN NAME | remove LOGIN | list | "
        "passwd LOGIN. A password is asked without echo, or read as the first line of "
        "standard input when that is no terminal."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption accounts{QStringLiteral("accounts"),
                                      QStringLiteral("The accounts file to change."),
                                      QStringLiteral("file")};
    parser.addOption(accounts);
    // The parser takes the first entry as the program's name and skips it, so one is put in front;
    // otherwise the action would be swallowed. parse() is used because process() would print and
    // exit by itself, while here errors and help are returned to the caller.
    if (!parser.parse(QStringList{QStringLiteral("vornik-service technician")} + arguments)) {
        return CommandLineRefused{parser.errorText(), 1};
    }
    // Asked before the operands are looked at, so that help is given even without an action.
    if (parser.isSet(help)) return HelpRequested{parser.helpText()};
    const QStringList operands = parser.positionalArguments();
    const Usage* usage = nullptr;
    for (const Usage& known : usages) {
        // The empty check keeps front() from being called on an empty list; with no operands
        // `usage` stays null and is refused below.
        if (!operands.isEmpty() && operands.front() == QLatin1String(known.action)) usage = &known;
    }
    if (usage == nullptr) {
        return CommandLineRefused{QStringLiteral("technician wants add, remove, list or passwd")};
    }
    // One more for the action itself: `add anna "Anna B"` has 3 operands and its entry says 2. The
    // count must match exactly, so a display name with a space needs quotes, and the at() calls
    // below stay within the list.
    if (operands.size() != usage->operands + 1) {
        return CommandLineRefused{QStringLiteral("technician %1 wants: technician %2")
                                      .arg(operands.front(), QLatin1String(usage->shape))};
    }
    if (!parser.isSet(accounts)) {
        return CommandLineRefused{QStringLiteral("technician wants --accounts FILE")};
    }
    TechnicianCommand command;
    command.action = usage->is;
    command.accountsFile = parser.value(accounts);
    if (usage->operands >= 1) {
        command.login = operands.at(1);
        // The same test readAccounts() applies, so a login taken here will not make the accounts
        // file unreadable later.
        if (!isLogin(command.login)) {
            return CommandLineRefused{
                QStringLiteral("a login is 1 to 32 of a-z, 0-9, '.', '_' and '-', not %1")
                    .arg(command.login)};
        }
    }
    if (usage->operands == 2) {
        const std::optional<QString> name = readDisplayName(operands.at(2));
        if (!name) {
            return CommandLineRefused{
                QStringLiteral("a display name is 1 to 64 visible characters")};
        }
        // Keeps the checked form, not the text as typed: readAccounts() refuses a name that
        // differs from its checked form.
        command.name = *name;
    }
    return command;
}

}  // namespace

CommandLine readCommandLine(const QStringList& arguments) {
    // The first argument is the program's own name, so the action starts at index 2. The word
    // counts only in this place; after any option it is left to the service's parser.
    if (arguments.size() >= 2 && arguments.at(1) == u"technician") {
        return readTechnicianCommand(arguments.mid(2));
    }
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Local Vornik service: the customer page at /, the technician console at /tech and "
        "the helper's endpoint at /ws/helper, all on one address."));
    const QCommandLineOption help = parser.addHelpOption();
    const Options options;
    // In the order --help has always listed them.
    for (const QCommandLineOption* option :
         {&options.listen, &options.expire, &options.cert, &options.key, &options.clearText,
          &options.secret, &options.accounts, &options.localTechnician, &options.audit,
          &options.redis, &options.ice, &options.freeFailures, &options.failureRate,
          &options.helpers, &options.trustedProxy}) {
        parser.addOption(*option);
    }
    parser.addOptions(options.connections);
    // Parsing finds unknown options and missing values; whether a value makes sense is left to
    // readValues().
    if (!parser.parse(arguments)) return CommandLineRefused{parser.errorText(), 1};
    // The list with Qt's own options adds nothing this service reads.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        return HelpRequested{parser.helpText()};
    }
    // Starts from the defaults of ServiceSettings and is returned only when every value has
    // passed.
    ServiceSettings settings;
    if (Problem problem = readValues(parser, options, settings)) {
        return CommandLineRefused{*problem};
    }
    return settings;
}

}  // namespace vornik::service
