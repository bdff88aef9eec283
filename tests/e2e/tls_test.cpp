// The real helper reaching its service over TLS: it trusts the certificate authorities the
// system trusts, and nothing else. The test's own authority is made trusted the system's way,
// for the helper's process alone: in a mount namespace of its own, a certificate directory
// holding only that authority covers /etc/ssl/certs, so the machine stays as it was.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTest>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "helper_on_xvfb.h"
#include "helper_process.h"
#include "support/timeouts.h"

#include <X11/keysym.h>

namespace vornik::e2e {
namespace {

using nlohmann::json;

constexpr const char* cantReach =
    "Can't reach Vornik. Check your internet connection and try again.";

// Runs a program to its end; true when it succeeded.
bool run(const std::vector<std::string>& arguments, std::string& output) {
    HelperProcess process(arguments, {});
    if (!process.waitForEnd()) return false;
    output = process.standardOutput() + process.standardError();
    return WIFEXITED(*process.status()) && WEXITSTATUS(*process.status()) == 0;
}

// A certificate authority of the test's own, a certificate for "localhost" it signed, and a
// self-signed one for the same name that nobody trusts.
struct Certificates {
    explicit Certificates(const std::string& directory) : dir(directory) {}

    std::string make() {
        const std::string config = dir + "/san.cnf";
        std::ofstream(config) << "subjectAltName=DNS:localhost,IP:127.0.0.1\n";
        const std::vector<std::vector<std::string>> steps{
            {"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
             "/CN=Vornik test authority", "-keyout", dir + "/ca.key", "-out", dir + "/ca.pem"},
            {"openssl", "req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=localhost", "-keyout",
             dir + "/server.key", "-out", dir + "/server.csr"},
            {"openssl", "x509", "-req", "-in", dir + "/server.csr", "-CA", dir + "/ca.pem",
             "-CAkey", dir + "/ca.key", "-CAcreateserial", "-days", "2", "-extfile", config, "-out",
             dir + "/server.pem"},
            {"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
             "/CN=localhost", "-addext", "subjectAltName=DNS:localhost", "-keyout",
             dir + "/stranger.key", "-out", dir + "/stranger.pem"},
            {"mkdir", dir + "/trusted"},
            {"cp", dir + "/ca.pem", dir + "/trusted/vornik-test-authority.pem"},
            // The hashed names by which OpenSSL looks certificates up in a directory.
            {"openssl", "rehash", dir + "/trusted"},
        };
        for (const std::vector<std::string>& step : steps) {
            std::string output;
            if (!run(step, output)) return step.at(0) + " " + step.at(1) + " failed: " + output;
        }
        return {};
    }

    QSslConfiguration server(const std::string& name) const {
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        QFile cert(QString::fromStdString(dir + "/" + name + ".pem"));
        QFile key(QString::fromStdString(dir + "/" + name + ".key"));
        if (cert.open(QIODevice::ReadOnly) && key.open(QIODevice::ReadOnly)) {
            config.setLocalCertificate(QSslCertificate(&cert, QSsl::Pem));
            config.setPrivateKey(QSslKey(&key, QSsl::Rsa, QSsl::Pem));
        }
        config.setPeerVerifyMode(QSslSocket::VerifyNone);
        return config;
    }

    // The helper run in a mount namespace where /etc/ssl/certs holds only the test's authority.
    std::vector<std::string> trustingTheAuthority() const {
        std::vector<std::string> wrapper{"unshare"};
        // Without root a user namespace of its own gives the right to mount.
        if (geteuid() != 0) wrapper.insert(wrapper.end(), {"--user", "--map-root-user"});
        wrapper.insert(wrapper.end(),
                       {"--mount", "--propagation", "private", "--", "/bin/sh", "-c",
                        "mount --bind \"$0\" /etc/ssl/certs && exec \"$@\"", dir + "/trusted"});
        return wrapper;
    }

    std::string dir;
};

class HelperOverTls : public ::testing::Test, public HelperOnXvfb {
  protected:
    static void SetUpTestSuite() { startServer(1280, 800, {}); }
    static void TearDownTestSuite() { stopServer(); }

    void SetUp() override {
        const std::string problem = certificates_.make();
        ASSERT_TRUE(problem.empty()) << problem;
    }

    TemporaryDirectory files_;
    Certificates certificates_{files_.path()};
};

TEST_F(HelperOverTls, ReachesAServiceWhoseCertificateTheSystemTrusts) {
    service_.secureWith(certificates_.server("server"));
    ASSERT_NO_FATAL_FAILURE(launchHelper(certificates_.trustingTheAuthority()));
    ASSERT_TRUE(service_.waitForClient()) << log();
    EXPECT_EQ(service_.url().rfind("wss://localhost:", 0), 0u);
    ASSERT_TRUE(service_.waitForMessage(ofType("hello"))) << log();

    service_.send({{"type", "need-code"}});
    ASSERT_TRUE(waitForShown("Enter the reference number")) << log();
    ASSERT_NO_FATAL_FAILURE(focusOn(*window_));
    ASSERT_NO_FATAL_FAILURE(typeAndSubmit("123 456", "123 456"));
    const auto code = service_.waitForMessage(ofType("code"));
    ASSERT_TRUE(code) << log();
    EXPECT_EQ(*code, (json{{"type", "code"}, {"code", "123456"}}));
}

// A certificate nobody signed, or one signed by an authority the system does not trust: the
// helper never talks to that service and says it cannot reach Vornik.
struct Refusal {
    const char* name;
    const char* certificate;
    bool trustTheAuthority;
};

void PrintTo(const Refusal& refusal, std::ostream* out) {
    *out << refusal.name;
}

class HelperOverTlsRefusing : public HelperOverTls,
                              public ::testing::WithParamInterface<Refusal> {};

TEST_P(HelperOverTlsRefusing, ACertificateTheSystemDoesNotTrust) {
    service_.secureWith(certificates_.server(GetParam().certificate));
    ASSERT_NO_FATAL_FAILURE(launchHelper(GetParam().trustTheAuthority
                                             ? certificates_.trustingTheAuthority()
                                             : std::vector<std::string>{}));
    EXPECT_TRUE(waitForShown(cantReach)) << log();
    EXPECT_TRUE(service_.received().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Certificates, HelperOverTlsRefusing,
    testing::Values(Refusal{"SelfSigned", "stranger", true},
                    Refusal{"SignedByAnAuthorityTheSystemDoesNotTrust", "server", false}),
    [](const testing::TestParamInfo<Refusal>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace vornik::e2e
