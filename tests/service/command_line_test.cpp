// The service's options read into its settings, without starting it: every option, its
// default, and each refusal with the words and exit status the service gives it.
#include <variant>

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "server/command_line.h"
#include "test_certificates.h"

namespace vornik::service {
namespace {

// One line that shows every setting, so that a row states all of them at once.
QString summary(const ServiceSettings& settings) {
    return QStringLiteral("%1 port %2, %3 s, ice [%4], limits %5/%6/%7, %8, secret %9")
        .arg(settings.address.toString())
        .arg(settings.port)
        .arg(settings.expiry.count())
        .arg(settings.iceServers.join(u' '))
        .arg(settings.limits.freeFailures)
        .arg(settings.limits.failuresPerSecond)
        .arg(settings.limits.helpersPerAddress)
        .arg(settings.tls ? QStringLiteral("tls") : QStringLiteral("clear text"))
        .arg(settings.techSecret ? QString::fromLatin1(*settings.techSecret)
                                 : QStringLiteral("none"));
}

// Files to name on the command line; "DIR/" in an argument or a message stands for their folder.
class ServiceCommandLineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(directory_.isValid());
        ASSERT_TRUE(makeCertificates(directory_.path()));
        write("secret", "  twelve chars\n");
        write("short-secret", "eleven char\n");
        write("technicians", "");
        write("broken-technicians", "{\"technicians\": [{\"login\": \"Ann\"}]}");
    }

    QString inDirectory(QString text) const {
        return text.replace(QStringLiteral("DIR/"), directory_.path() + u'/');
    }

    CommandLine read(const QStringList& options) const {
        QStringList arguments{QStringLiteral("vornik-service")};
        for (const QString& option : options) arguments.append(inDirectory(option));
        return readCommandLine(arguments);
    }

  private:
    void write(const QString& name, const QByteArray& content) {
        QFile file(directory_.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QTemporaryDir directory_;
};

TEST_F(ServiceCommandLineTest, ReadsEveryOptionAndItsDefault) {
    const struct {
        QStringList options;
        const char* settings;
    } rows[] = {
        {{}, "127.0.0.1 port 8765, 900 s, ice [], limits 5/1/8, clear text, secret none"},
        {{"--listen", "[::1]:0"},
         "::1 port 0, 900 s, ice [], limits 5/1/8, clear text, secret none"},
        {{"--listen", "localhost:65535"},
         "127.0.0.1 port 65535, 900 s, ice [], limits 5/1/8, clear text, secret none"},
        {{"--listen", "0.0.0.0:80", "--clear-text-off-loopback"},
         "0.0.0.0 port 80, 900 s, ice [], limits 5/1/8, clear text, secret none"},
        {{"--listen", "0.0.0.0:443", "--tls-cert", "DIR/server.pem", "--tls-key", "DIR/server.key"},
         "0.0.0.0 port 443, 900 s, ice [], limits 5/1/8, tls, secret none"},
        {{"--expire-seconds", "1"},
         "127.0.0.1 port 8765, 1 s, ice [], limits 5/1/8, clear text, secret none"},
        {{"--expire-seconds", "604800"},
         "127.0.0.1 port 8765, 604800 s, ice [], limits 5/1/8, clear text, secret none"},
        {{"--ice-server", "stun:stun.example.org:3478", "--ice-server",
          "turns:t.example.org?transport=tcp"},
         "127.0.0.1 port 8765, 900 s, ice [stun:stun.example.org:3478 "
         "turns:t.example.org?transport=tcp], limits 5/1/8, clear text, secret none"},
        {{"--free-failures", "0", "--failures-per-second", "0.001", "--helpers-per-address", "1"},
         "127.0.0.1 port 8765, 900 s, ice [], limits 0/0.001/1, clear text, secret none"},
        {{"--free-failures", "1000000", "--failures-per-second", "1000000", "--helpers-per-address",
          "1000000"},
         "127.0.0.1 port 8765, 900 s, ice [], limits 1000000/1e+06/1000000, clear text, secret "
         "none"},
        // The secret is what the file holds without the white space around it.
        {{"--tech-secret-file", "DIR/secret"},
         "127.0.0.1 port 8765, 900 s, ice [], limits 5/1/8, clear text, secret twelve chars"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.options.join(u' ').toStdString());
        const CommandLine line = read(row.options);
        const auto* settings = std::get_if<ServiceSettings>(&line);
        ASSERT_NE(settings, nullptr);
        EXPECT_EQ(summary(*settings).toStdString(), row.settings);
    }
}

TEST_F(ServiceCommandLineTest, KeepsWhatWasGivenToListenOnForItsMessage) {
    const CommandLine line = read({"--listen", "localhost:0"});
    ASSERT_TRUE(std::holds_alternative<ServiceSettings>(line));
    EXPECT_EQ(std::get<ServiceSettings>(line).listen, "localhost:0");
}

// One instance alone shares nothing unless told where the others share.
TEST_F(ServiceCommandLineTest, ReadsTheSharedRedisOnlyWhenGiven) {
    const CommandLine alone = read({});
    ASSERT_TRUE(std::holds_alternative<ServiceSettings>(alone));
    EXPECT_FALSE(std::get<ServiceSettings>(alone).redis);
    const CommandLine shared = read({"--redis", "unix:///run/redis/redis.sock"});
    ASSERT_TRUE(std::holds_alternative<ServiceSettings>(shared));
    EXPECT_EQ(std::get<ServiceSettings>(shared).redis,
              (RedisAddress{{}, 6379, "/run/redis/redis.sock"}));
}

TEST_F(ServiceCommandLineTest, RefusesWhatItCannotRunWith) {
    const char* const listen = "--listen wants HOST:PORT, such as 127.0.0.1:8765";
    const char* const expiry = "--expire-seconds wants a whole number from 1 to 604800";
    const char* const clearText =
        "without --tls-cert and --tls-key the service listens on loopback only, since remote "
        "control must not cross a network in clear text";
    const struct {
        QStringList options;
        const char* message;
        int exitStatus;
    } rows[] = {
        // What the parser itself does not take ends as it always has, with status 1.
        {{"--bogus"}, "Unknown option 'bogus'.", 1},
        {{"--listen"}, "Missing value after '--listen'.", 1},
        {{"--help", "--bogus"}, "Unknown option 'bogus'.", 1},
        {{"--listen", "8765"}, listen, 2},
        {{"--listen", ":8765"}, listen, 2},
        {{"--listen", "127.0.0.1:65536"}, listen, 2},
        {{"--listen", "127.0.0.1:http"}, listen, 2},
        {{"--listen", "example.org:80"}, listen, 2},
        {{"--expire-seconds", "0"}, expiry, 2},
        {{"--expire-seconds", "604801"}, expiry, 2},
        {{"--expire-seconds", "1.5"}, expiry, 2},
        // The first value that does not do is the one named.
        {{"--listen", "x", "--expire-seconds", "0"}, listen, 2},
        {{"--ice-server", "stun:a", "--ice-server", "http://stun.example.org"},
         "--ice-server wants a stun:, stuns:, turn: or turns: URL, not http://stun.example.org",
         2},
        {{"--accounts", "DIR/missing"}, "cannot read the accounts in --accounts DIR/missing", 2},
        {{"--accounts", "DIR/broken-technicians"},
         "cannot read the accounts in --accounts DIR/broken-technicians",
         2},
        {{"--local-technician", " "},
         "--local-technician wants a name of 1 to 64 visible characters",
         2},
        {{"technician"}, "technician wants add, remove, list or passwd", 2},
        {{"technician", "rename", "ann"}, "technician wants add, remove, list or passwd", 2},
        {{"technician", "add", "ann", "--accounts", "DIR/technicians"},
         "technician add wants: technician add LOGIN NAME",
         2},
        {{"technician", "list", "ann", "--accounts", "DIR/technicians"},
         "technician list wants: technician list",
         2},
        {{"technician", "remove", "ann"}, "technician wants --accounts FILE", 2},
        {{"technician", "remove", "Ann", "--accounts", "DIR/technicians"},
         "a login is 1 to 32 of a-z, 0-9, '.', '_' and '-', not Ann",
         2},
        {{"technician", "add", "ann", "\u202e", "--accounts", "DIR/technicians"},
         "a display name is 1 to 64 visible characters",
         2},
        {{"technician", "list", "--bogus"}, "Unknown option 'bogus'.", 1},
        {{"--ice-server", "turn:"},
         "--ice-server wants a stun:, stuns:, turn: or turns: URL, not turn:",
         2},
        {{"--redis", "localhost:6379"}, "--redis wants redis://HOST:PORT or unix:///PATH", 2},
        {{"--redis", "redis://user:secret@localhost"},
         "--redis wants redis://HOST:PORT or unix:///PATH",
         2},
        {{"--free-failures", "-1"}, "--free-failures wants a whole number from 0 to 1000000", 2},
        {{"--free-failures", "1000001"},
         "--free-failures wants a whole number from 0 to 1000000",
         2},
        {{"--failures-per-second", "0.0009"},
         "--failures-per-second wants a number from 0.001 to 1000000",
         2},
        {{"--failures-per-second", "nan"},
         "--failures-per-second wants a number from 0.001 to 1000000",
         2},
        {{"--failures-per-second", "1000001"},
         "--failures-per-second wants a number from 0.001 to 1000000",
         2},
        {{"--helpers-per-address", "0"},
         "--helpers-per-address wants a whole number from 1 to 1000000",
         2},
        {{"--listen", "0.0.0.0:0"}, clearText, 2},
        {{"--listen", "[::]:0"}, clearText, 2},
        {{"--tls-cert", "DIR/server.pem"}, "--tls-cert and --tls-key go together", 2},
        {{"--tls-key", "DIR/server.key"}, "--tls-cert and --tls-key go together", 2},
        {{"--tls-cert", "DIR/missing.pem", "--tls-key", "DIR/server.key"},
         "--tls-cert DIR/missing.pem holds no PEM certificate",
         2},
        {{"--tls-cert", "DIR/server.key", "--tls-key", "DIR/server.key"},
         "--tls-cert DIR/server.key holds no PEM certificate",
         2},
        {{"--tls-cert", "DIR/server.pem", "--tls-key", "DIR/server.pem"},
         "--tls-key DIR/server.pem holds no PEM EC or RSA private key",
         2},
        {{"--tech-secret-file", "DIR/missing"}, "cannot read --tech-secret-file DIR/missing", 2},
        {{"--tech-secret-file", "DIR/short-secret"},
         "the secret in --tech-secret-file needs at least 12 characters",
         2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.options.join(u' ').toStdString());
        const CommandLine line = read(row.options);
        const auto* refused = std::get_if<CommandLineRefused>(&line);
        ASSERT_NE(refused, nullptr);
        EXPECT_EQ(refused->message.toStdString(), inDirectory(row.message).toStdString());
        EXPECT_EQ(refused->exitStatus, row.exitStatus);
    }
}

// The limits on connections, one line: request s, head, body, per address, total, then the
// first-message seconds and frames per second of the helper, customer page and console.
QString connectionSummary(const ConnectionLimits& limits) {
    return QStringLiteral("%1 s %2/%3 B, %4/%5 conn, first %6/%7/%8 s, frames %9/%10/%11")
        .arg(limits.request.count())
        .arg(limits.headBytes)
        .arg(limits.bodyBytes)
        .arg(limits.perAddress)
        .arg(limits.total)
        .arg(limits.helper.firstMessage.count())
        .arg(limits.customerPage.firstMessage.count())
        .arg(limits.console.firstMessage.count())
        .arg(limits.helper.framesPerSecond)
        .arg(limits.customerPage.framesPerSecond)
        .arg(limits.console.framesPerSecond);
}

TEST_F(ServiceCommandLineTest, ReadsEachConnectionLimitAndItsDefault) {
    const struct {
        QStringList options;
        const char* limits;
    } rows[] = {
        {{}, "10 s 32768/16384 B, 64/10000 conn, first 10/0/0 s, frames 100/100/1000"},
        {{"--request-seconds", "1", "--max-header-bytes", "1024", "--max-body-bytes", "0",
          "--connections-per-address", "1", "--max-connections", "1"},
         "1 s 1024/0 B, 1/1 conn, first 10/0/0 s, frames 100/100/1000"},
        {{"--request-seconds", "3600", "--max-header-bytes", "1048576", "--max-body-bytes",
          "16777216", "--connections-per-address", "1000000", "--max-connections", "1000000"},
         "3600 s 1048576/16777216 B, 1000000/1000000 conn, first 10/0/0 s, frames 100/100/1000"},
        {{"--helper-first-message-seconds", "0", "--customer-first-message-seconds", "5",
          "--console-first-message-seconds", "3600"},
         "10 s 32768/16384 B, 64/10000 conn, first 0/5/3600 s, frames 100/100/1000"},
        {{"--helper-frames-per-second", "1", "--customer-frames-per-second", "2",
          "--console-frames-per-second", "1000000"},
         "10 s 32768/16384 B, 64/10000 conn, first 10/0/0 s, frames 1/2/1000000"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.options.join(u' ').toStdString());
        const CommandLine line = read(row.options);
        const auto* settings = std::get_if<ServiceSettings>(&line);
        ASSERT_NE(settings, nullptr);
        EXPECT_EQ(connectionSummary(settings->connections).toStdString(), row.limits);
    }
}

TEST_F(ServiceCommandLineTest, RefusesConnectionLimitsOutOfRange) {
    const struct {
        const char* option;
        const char* value;
        const char* message;
    } rows[] = {
        {"--request-seconds", "0", "--request-seconds wants a whole number from 1 to 3600"},
        {"--request-seconds", "3601", "--request-seconds wants a whole number from 1 to 3600"},
        {"--max-header-bytes", "1023",
         "--max-header-bytes wants a whole number from 1024 to 1048576"},
        {"--max-body-bytes", "-1", "--max-body-bytes wants a whole number from 0 to 16777216"},
        {"--max-body-bytes", "16777217",
         "--max-body-bytes wants a whole number from 0 to 16777216"},
        {"--connections-per-address", "0",
         "--connections-per-address wants a whole number from 1 to 1000000"},
        {"--max-connections", "x", "--max-connections wants a whole number from 1 to 1000000"},
        {"--helper-first-message-seconds", "-1",
         "--helper-first-message-seconds wants a whole number from 0 to 3600"},
        {"--customer-first-message-seconds", "3601",
         "--customer-first-message-seconds wants a whole number from 0 to 3600"},
        {"--console-first-message-seconds", "1.5",
         "--console-first-message-seconds wants a whole number from 0 to 3600"},
        {"--helper-frames-per-second", "0",
         "--helper-frames-per-second wants a whole number from 1 to 1000000"},
        {"--customer-frames-per-second", "1000001",
         "--customer-frames-per-second wants a whole number from 1 to 1000000"},
        {"--console-frames-per-second", "0",
         "--console-frames-per-second wants a whole number from 1 to 1000000"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.option);
        const CommandLine line =
            read({QString::fromLatin1(row.option), QString::fromLatin1(row.value)});
        const auto* refused = std::get_if<CommandLineRefused>(&line);
        ASSERT_NE(refused, nullptr);
        EXPECT_EQ(refused->message.toStdString(), row.message);
        EXPECT_EQ(refused->exitStatus, 2);
    }
}

TEST_F(ServiceCommandLineTest, ReadsTheTechniciansAccountsAndTheLocalName) {
    const struct {
        QStringList options;
        const char* accounts;
        const char* localName;
    } rows[] = {
        {{}, "", "Technician"},
        {{"--accounts", "DIR/technicians"}, "DIR/technicians", "Technician"},
        {{"--local-technician", "  Dana Field "}, "", "Dana Field"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.options.join(u' ').toStdString());
        const CommandLine line = read(row.options);
        const auto* settings = std::get_if<ServiceSettings>(&line);
        ASSERT_NE(settings, nullptr);
        EXPECT_EQ(settings->accountsFile.value_or(QString()), inDirectory(row.accounts));
        EXPECT_EQ(settings->localTechnician, row.localName);
    }
}

TEST_F(ServiceCommandLineTest, ReadsTheTechnicianSubcommand) {
    using Action = TechnicianCommand::Action;
    const struct {
        QStringList arguments;
        Action action;
        const char* login;
        const char* name;
    } rows[] = {
        {{"technician", "add", "ann", " Ann Weller ", "--accounts", "DIR/t"},
         Action::Add,
         "ann",
         "Ann Weller"},
        {{"technician", "remove", "ann", "--accounts", "DIR/t"}, Action::Remove, "ann", ""},
        {{"technician", "--accounts", "DIR/t", "list"}, Action::List, "", ""},
        {{"technician", "passwd", "a.b_c-9", "--accounts", "DIR/t"}, Action::Passwd, "a.b_c-9", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.arguments.join(u' ').toStdString());
        const CommandLine line = read(row.arguments);
        const auto* command = std::get_if<TechnicianCommand>(&line);
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(command->action, row.action);
        EXPECT_EQ(command->accountsFile, inDirectory("DIR/t"));
        EXPECT_EQ(command->login, row.login);
        EXPECT_EQ(command->name, row.name);
    }
}

TEST_F(ServiceCommandLineTest, TrustsOnlyTheProxiesNamedByAddress) {
    const struct {
        QStringList options;
        const char* proxiesOrMessage;
    } rows[] = {
        {{}, ""},
        {{"--trusted-proxy", "10.0.0.2", "--trusted-proxy", "fd00::2"}, "10.0.0.2 fd00::2"},
        // A name could come to point elsewhere; 10.0.0.0/8 would trust a whole network.
        {{"--trusted-proxy", "proxy.example.org"},
         "--trusted-proxy wants an IP address, not proxy.example.org"},
        {{"--trusted-proxy", "10.0.0.0/8"}, "--trusted-proxy wants an IP address, not 10.0.0.0/8"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.options.join(u' ').toStdString());
        const CommandLine line = read(row.options);
        if (const auto* refused = std::get_if<CommandLineRefused>(&line)) {
            EXPECT_EQ(refused->message.toStdString(), row.proxiesOrMessage);
            EXPECT_EQ(refused->exitStatus, 2);
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<ServiceSettings>(line));
        QStringList proxies;
        for (const QHostAddress& proxy : std::get<ServiceSettings>(line).trustedProxies) {
            proxies.append(proxy.toString());
        }
        EXPECT_EQ(proxies.join(u' ').toStdString(), row.proxiesOrMessage);
    }
}

TEST_F(ServiceCommandLineTest, GivesHelpBeforeLookingAtValues) {
    for (const QStringList& options :
         {QStringList{"--help"}, QStringList{"-h"}, QStringList{"--help-all"},
          QStringList{"--listen", "x", "--help"}}) {
        SCOPED_TRACE(options.join(u' ').toStdString());
        const CommandLine line = read(options);
        const auto* help = std::get_if<HelpRequested>(&line);
        ASSERT_NE(help, nullptr);
        for (const char* option : {"--listen <host:port>",
                                   "--expire-seconds <seconds>",
                                   "--tls-cert <file>",
                                   "--tls-key <file>",
                                   "--clear-text-off-loopback",
                                   "--tech-secret-file <file>",
                                   "--accounts <file>",
                                   "--local-technician <name>",
                                   "--audit <file>",
                                   "--redis <url>",
                                   "--ice-server <url>",
                                   "--free-failures <count>",
                                   "--failures-per-second <rate>",
                                   "--helpers-per-address <count>",
                                   "--trusted-proxy <address>",
                                   "--request-seconds <seconds>",
                                   "--max-header-bytes <bytes>",
                                   "--max-body-bytes <bytes>",
                                   "--connections-per-address <count>",
                                   "--max-connections <count>",
                                   "--helper-first-message-seconds <seconds>",
                                   "--customer-first-message-seconds <seconds>",
                                   "--console-first-message-seconds <seconds>",
                                   "--helper-frames-per-second <count>",
                                   "--customer-frames-per-second <count>",
                                   "--console-frames-per-second <count>"}) {
            EXPECT_TRUE(help->text.contains(QLatin1String(option))) << option;
        }
    }
}

}  // namespace
}  // namespace vornik::service
