// How long an input frame takes from a technician's console to the helper, with one visit on
// one instance and with the same visit spread over three instances that share a Redis (the
// customer page on the first, the helper on the second, the console on the third). Also counts
// the Redis commands that a visit's set-up and each input frame cost. Starts its own
// redis-server on a Unix socket in a folder of its own.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QProcess>
#include <QTemporaryDir>
#include <QWebSocket>

#include "rules/protocol.h"
#include "service_process.h"

namespace {

namespace protocol = vornik::service::protocol;
using Clock = std::chrono::steady_clock;
using vornik::bench::ServiceProcess;

constexpr int inputFrames = 5000;
constexpr auto patience = std::chrono::seconds(20);

QString compact(const QJsonObject& message) {
    return QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
}

// Runs the loop until `done` or the patience is spent.
void waitFor(const std::function<bool()>& done, const char* what) {
    const auto deadline = Clock::now() + patience;
    while (!done()) {
        if (Clock::now() > deadline) throw std::runtime_error(what);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

class Redis {
  public:
    Redis() {
        server_.start(QStringLiteral("redis-server"), {"--port", "0", "--unixsocket", socket(),
                                                       "--save", "", "--dir", folder_.path()});
        waitFor([this] { return QFileInfo::exists(socket()); }, "redis-server did not start");
    }
    ~Redis() {
        server_.kill();
        server_.waitForFinished();
    }
    Redis(const Redis&) = delete;
    Redis& operator=(const Redis&) = delete;

    QString url() const { return "unix://" + socket(); }

    // Calls of each command since the last reset, which this also is.
    std::map<std::string, long> calls() const {
        std::map<std::string, long> counted;
        const QByteArray stats = cli({"INFO", "commandstats"});
        for (const QByteArray& line : stats.split('\n')) {
            if (!line.startsWith("cmdstat_")) continue;
            const qsizetype colon = line.indexOf(':');
            const qsizetype comma = line.indexOf(',');
            counted[line.mid(8, colon - 8).toStdString()] =
                line.mid(colon + 7, comma - colon - 7).toLong();
        }
        cli({"CONFIG", "RESETSTAT"});
        return counted;
    }

  private:
    QString socket() const { return folder_.filePath("redis.sock"); }
    QByteArray cli(const QStringList& command) const {
        QProcess client;
        client.start(QStringLiteral("redis-cli"), QStringList{"-s", socket()} + command);
        client.waitForFinished();
        return client.readAllStandardOutput();
    }

    QTemporaryDir folder_;
    QProcess server_;
};

void printCalls(const char* what, const std::map<std::string, long>& calls, double per) {
    std::printf("  redis %s:", what);
    double total = 0;
    for (const auto& [command, count] : calls) {
        // The command stats themselves, and the instances' once-a-second beat.
        if (command == "info" || command == "config|resetstat" || command == "config") continue;
        std::printf(" %s %.2f", command.c_str(), static_cast<double>(count) / per);
        total += static_cast<double>(count);
    }
    std::printf("  (%.2f in all)\n", total / per);
}

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

// One visit whose page, helper and console are on these instances, taken to control; then
// input frames one at a time, each timed from the console's send to the helper's receipt.
void run(const char* name, const ServiceProcess& pages, const ServiceProcess& helpers,
         const ServiceProcess& consoles, const Redis* redis) {
    if (redis) redis->calls();
    QWebSocket customer(pages.origin());
    QWebSocket helper;
    QWebSocket console(consoles.origin());
    QString code;
    bool bound = false;
    bool attached = false;
    int inputs = 0;
    QObject::connect(&customer, &QWebSocket::textMessageReceived, [&](const QString& text) {
        const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
        if (message.value(u"type").toString() == protocol::type::state) {
            attached = attached || message.value(u"state") == "helper";
        }
        if (message.value(u"type").toString() != protocol::type::visit) return;
        code = message.value(u"code").toString();
        customer.sendTextMessage(
            compact({{"type", protocol::type::screen}, {"width", 1920}, {"height", 1080}}));
        helper.open(helpers.ws("/ws/helper"));
    });
    QObject::connect(&helper, &QWebSocket::connected, [&] {
        helper.sendTextMessage(compact(
            {{"type", protocol::type::hello}, {"platform", "linux"}, {"version", "0.1.0"}}));
    });
    QObject::connect(&helper, &QWebSocket::textMessageReceived, [&](const QString& text) {
        const QString type =
            QJsonDocument::fromJson(text.toUtf8()).object().value(u"type").toString();
        if (type == protocol::type::needCode) {
            helper.sendTextMessage(compact({{"type", protocol::type::code}, {"code", code}}));
        } else if (type == protocol::type::offer) {
            helper.sendTextMessage(compact({{"type", protocol::type::bind}}));
        } else if (type == protocol::type::bound) {
            bound = true;
        } else if (type == protocol::type::input) {
            ++inputs;
        }
    });
    customer.open(pages.ws("/ws/customer"));
    waitFor([&] { return attached; }, "the helper did not attach");
    QNetworkRequest request(consoles.ws("/ws/tech"));
    request.setRawHeader("Cookie", consoles.cookie());
    console.open(request);
    waitFor([&] { return console.state() == QAbstractSocket::ConnectedState; }, "no console");
    console.sendTextMessage(compact({{"type", protocol::type::request}, {"code", code}}));
    waitFor([&] { return bound; }, "control was not granted");
    std::printf("%s\n", name);
    std::fflush(stdout);
    if (redis) printCalls("calls per visit set-up", redis->calls(), 1);

    std::vector<double> micros;
    for (int i = 0; i < inputFrames; ++i) {
        const QJsonObject event{{"t", "move"}, {"x", (i % 100) / 100.0}, {"y", 0.5}};
        const int before = inputs;
        const auto start = Clock::now();
        console.sendTextMessage(compact({{"type", protocol::type::input}, {"e", event}}));
        console.flush();
        const auto deadline = start + patience;
        while (inputs == before) {
            if (Clock::now() > deadline) throw std::runtime_error("an input frame was lost");
            QCoreApplication::processEvents();
        }
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::printf("  console -> helper input: p50 %.3f ms  p99 %.3f ms  (%d frames)\n",
                percentile(micros, 0.5) / 1000, percentile(micros, 0.99) / 1000, inputFrames);
    if (redis) printCalls("calls per input frame", redis->calls(), inputFrames);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString path = QStringLiteral(VORNIK_SERVICE_PATH);
    // The console's frame budget is for people; the bench sends as fast as frames arrive.
    const QStringList unlimited{QStringLiteral("--console-frames-per-second"),
                                QStringLiteral("1000000")};
    try {
        {
            const ServiceProcess alone(path, unlimited);
            run("one instance, no Redis", alone, alone, alone, nullptr);
        }
        const Redis redis;
        const QStringList shared = unlimited + QStringList{QStringLiteral("--redis"), redis.url()};
        const ServiceProcess first(path, shared);
        const ServiceProcess second(path, shared);
        const ServiceProcess third(path, shared);
        run("three instances over Redis: page, helper and console each on its own", first, second,
            third, &redis);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "relay_latency_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
