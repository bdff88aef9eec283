// Guesses reference numbers against a real service on loopback, as an attacker on the same
// network would: helpers that send wrong numbers as fast as they are answered and reconnect
// whenever the service ends one, from one source address and from 256. Prints how many numbers
// per second the service checked and the expected time to find one open visit at that rate.
// With --instances, each helper's next connection goes to the next instance, as an attacker
// who spreads guesses over the instances would. Bounded: its own services on 127.0.0.1, at most
// 60 seconds per run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>

#include "rules/protocol.h"
#include "service_instances.h"
#include "support/bound_client.h"

namespace {

namespace protocol = vornik::service::protocol;
using Clock = std::chrono::steady_clock;
using vornik::service::BoundClient;

struct Counts {
    long checked = 0;
    long limited = 0;
    int guess = 0;
};

constexpr int codeCount = 1000000;
constexpr int maxSeconds = 60;

using Service = vornik::bench::ServiceProcess;
using vornik::bench::InstanceChoice;
using vornik::bench::ServiceInstances;

// One source address's helper, which reconnects whenever it has had its answers, each time to
// the next instance.
class Attacker {
  public:
    Attacker(const ServiceInstances& instances, const QHostAddress& source, const QString& open,
             Counts& counts)
        : instances_(instances), source_(source), open_(open), counts_(counts) {
        connect();
    }

  private:
    void connect() {
        socket_ = std::make_unique<BoundClient>(source_);
        answers_ = 0;
        socket_->onOpen = [this] {
            socket_->send(
                {{"type", protocol::type::hello}, {"platform", "linux"}, {"version", "1"}});
        };
        socket_->onMessage = [this](const QJsonObject& message) { answered(message); };
        socket_->start(instances_[connections_++].ws("/ws/helper"));
    }

    void answered(const QJsonObject& message) {
        if (message.value(u"type").toString() == protocol::type::error) {
            const QString sentence = message.value(u"message").toString();
            ++(sentence.contains(QStringLiteral("from this network")) ? counts_.limited
                                                                      : counts_.checked);
            // The service ends a connection at its fifth answer, which does not tell whether
            // it was checked: four a connection, then a new one.
            if (++answers_ == 4) {
                QTimer::singleShot(0, &context_, [this] { connect(); });
                return;
            }
        }
        QString typed;
        do {
            typed = QString::number(counts_.guess++ % codeCount).rightJustified(6, u'0');
        } while (typed == open_);
        socket_->send({{"type", protocol::type::code}, {"code", typed}});
    }

    const ServiceInstances& instances_;
    std::size_t connections_ = 0;
    QHostAddress source_;
    QString open_;
    Counts& counts_;
    int answers_ = 0;
    std::unique_ptr<BoundClient> socket_;
    QObject context_;
};

void attack(const QString& servicePath, const InstanceChoice& choice, int sources, int seconds) {
    const ServiceInstances instances(servicePath, choice, {});
    const Service& service = instances[0];
    // One open visit, whose number the attacker does not know.
    QWebSocket customer(service.origin());
    QString code;
    QObject::connect(&customer, &QWebSocket::textMessageReceived, [&](const QString& text) {
        const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
        if (message.value(u"type").toString() == protocol::type::visit) {
            code = message.value(u"code").toString();
        }
    });
    customer.open(service.ws("/ws/customer"));
    if (!QTest::qWaitFor([&] { return !code.isEmpty(); }, 10000)) {
        throw std::runtime_error("no visit opened");
    }

    Counts counts;
    const auto start = Clock::now();
    {
        std::vector<std::unique_ptr<Attacker>> attackers;
        for (int i = 0; i < sources; ++i) {
            attackers.push_back(std::make_unique<Attacker>(
                instances, QHostAddress(QStringLiteral("127.3.%1.1").arg(i)), code, counts));
        }
        QEventLoop loop;
        QTimer::singleShot(std::chrono::seconds(seconds), &loop, &QEventLoop::quit);
        loop.exec();
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    const double rate = static_cast<double>(counts.checked) / elapsed;
    // Guessing without repeats finds one number in half the space on average.
    const double expectedSeconds = rate > 0 ? (codeCount / 2.0) / rate : 0;
    std::printf(
        "%3d source address%s, %4.1f s: %ld numbers checked (%.1f/s), %ld answered unchecked; "
        "one open visit found in %.0f s (%.1f days) on average at that rate\n",
        sources, sources == 1 ? "  " : "es", elapsed, counts.checked, rate, counts.limited,
        expectedSeconds, expectedSeconds / 86400);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    InstanceChoice choice;
    try {
        choice = vornik::bench::takeInstanceChoice(arguments);
    } catch (const std::invalid_argument& e) {
        std::fprintf(stderr, "code_guessing_bench: %s\n", e.what());
        return 2;
    }
    if (choice.count > 1) std::printf("%d instances\n", choice.count);
    // A service binary to attack instead of this build's, and the seconds per run.
    QString servicePath = QStringLiteral(VORNIK_SERVICE_PATH);
    if (!arguments.isEmpty() && !arguments.front().front().isDigit()) {
        servicePath = arguments.takeFirst();
    }
    const int seconds =
        arguments.isEmpty() ? 20 : std::clamp(arguments.front().toInt(), 1, maxSeconds);
    try {
        attack(servicePath, choice, 1, seconds);
        attack(servicePath, choice, 256, seconds);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "code_guessing_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
