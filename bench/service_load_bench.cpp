// The service holding many visits at once, on loopback: N customer pages with a helper attached
// to each by its number, M consoles watching. Prints the service's CPU time and memory per
// visit for setting them up, and how long an input frame takes from a console to its helper
// while all of them stay attached. With --instances, several instances share the work: each
// visit's customer page, helper and console on three different ones where there are three,
// and the CPU and memory are those of all instances together.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QProcess>
#include <QStringList>
#include <QUrl>
#include <QWebSocket>

#include "instances_gone.h"
#include "rules/protocol.h"
#include "server/epoll_dispatcher.h"
#include "service_instances.h"

namespace {

namespace protocol = vornik::service::protocol;
using Clock = std::chrono::steady_clock;

// Each configuration gives up after this long, so that the run stays bounded.
constexpr auto configurationLimit = std::chrono::seconds(120);
// Visits set up at the same time; more would only fill the listen queue.
constexpr int inFlight = 32;
constexpr int inputFrames = 2000;

void fail(const std::string& what) {
    throw std::runtime_error(what);
}

QString compact(const QJsonObject& message) {
    return QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
}

QJsonObject parse(const QString& text) {
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

bool waitFor(const std::function<bool()>& done, Clock::time_point deadline) {
    while (!done()) {
        if (Clock::now() > deadline) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// CPU time of every thread of the process, from the scheduler's nanosecond counters.
double cpuSeconds(qint64 pid) {
    double total = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        std::ifstream stat(tasks.filePath(task + QStringLiteral("/schedstat")).toStdString());
        double nanoseconds = 0;
        stat >> nanoseconds;
        total += nanoseconds / 1e9;
    }
    return total;
}

double residentBytes(qint64 pid) {
    std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
    double size = 0;
    double resident = 0;
    statm >> size >> resident;
    return resident * static_cast<double>(sysconf(_SC_PAGESIZE));
}

using Service = vornik::bench::ServiceProcess;
using vornik::bench::InstanceChoice;
using vornik::bench::ServiceInstances;

double cpuSeconds(const ServiceInstances& instances) {
    double total = 0;
    for (std::size_t i = 0; i < instances.size(); ++i) total += cpuSeconds(instances[i].pid());
    return total;
}

double residentBytes(const ServiceInstances& instances) {
    double total = 0;
    for (std::size_t i = 0; i < instances.size(); ++i) total += residentBytes(instances[i].pid());
    return total;
}

// One visit played by the bench: the customer page and the helper, each on its own socket.
struct Visit {
    explicit Visit(const QString& origin) : customer(origin) {}
    QWebSocket customer;
    QWebSocket helper;
    QString code;
    bool attached = false;
    std::function<void(const QJsonObject&)> onHelperMessage;
};

// The customer page on `pageService`, the helper on `helperService`.
void open(const Service& pageService, const Service& helperService, Visit& visit) {
    QObject::connect(&visit.customer, &QWebSocket::textMessageReceived, [&](const QString& text) {
        const QJsonObject message = parse(text);
        const QString type = message.value(u"type").toString();
        if (type == protocol::type::visit) {
            visit.code = message.value(u"code").toString();
            visit.customer.sendTextMessage(
                compact({{"type", protocol::type::screen}, {"width", 1920}, {"height", 1080}}));
            visit.helper.open(helperService.ws("/ws/helper"));
        } else if (type == protocol::type::state &&
                   message.value(u"state").toString() == u"helper") {
            visit.attached = true;
        }
    });
    QObject::connect(&visit.helper, &QWebSocket::connected, [&] {
        visit.helper.sendTextMessage(compact(
            {{"type", protocol::type::hello}, {"platform", "linux"}, {"version", "0.1.0"}}));
    });
    QObject::connect(&visit.helper, &QWebSocket::textMessageReceived, [&](const QString& text) {
        const QJsonObject message = parse(text);
        if (message.value(u"type").toString() == protocol::type::needCode) {
            visit.helper.sendTextMessage(
                compact({{"type", protocol::type::code}, {"code", visit.code}}));
        } else if (visit.onHelperMessage) {
            visit.onHelperMessage(message);
        }
    });
    visit.customer.open(pageService.ws("/ws/customer"));
}

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

// Every helper, page and console comes from this one address, and the console sends input as
// fast as it is answered, faster than a person: so the caps on one address and on a console's
// frames are opened wide, where the service has them, and the rest run as they ship.
QStringList wideOpen(const QString& servicePath) {
    QStringList options{QStringLiteral("--helpers-per-address"), QStringLiteral("100000")};
    QProcess help;
    help.start(servicePath, {QStringLiteral("--help")});
    help.waitForFinished();
    if (help.readAllStandardOutput().contains("--connections-per-address")) {
        options << QStringLiteral("--connections-per-address") << QStringLiteral("100000")
                << QStringLiteral("--max-connections") << QStringLiteral("100000")
                << QStringLiteral("--console-frames-per-second") << QStringLiteral("1000000");
    }
    return options;
}

void runConfiguration(const QString& servicePath, const InstanceChoice& choice, int visitCount,
                      int consoleCount) {
    const auto deadline = Clock::now() + configurationLimit;
    if (!vornik::bench::waitUntilNoInstanceIsAlive(choice.options, deadline)) {
        fail("instances of an earlier run are still alive in the shared Redis");
    }
    const ServiceInstances instances(servicePath, choice, wideOpen(servicePath));
    std::vector<std::unique_ptr<QWebSocket>> consoles;
    std::vector<QJsonObject> firstConsoleSession;
    long consoleMessages = 0;
    for (int i = 0; i < consoleCount; ++i) {
        // Consoles start at the third instance, where visits' pages start at the first and
        // their helpers at the second.
        const Service& service = instances[static_cast<std::size_t>(i) + 2];
        auto console = std::make_unique<QWebSocket>(service.origin());
        QWebSocket* raw = console.get();
        const bool first = i == 0;
        // The list and its changes are counted; the peer-connection settings are not.
        QObject::connect(raw, &QWebSocket::textMessageReceived, [&, first](const QString& text) {
            const QJsonObject message = parse(text);
            const QString type = message.value(u"type").toString();
            if (type.startsWith(u"visit")) ++consoleMessages;
            if (first && type == protocol::type::session) firstConsoleSession.push_back(message);
        });
        QNetworkRequest request(service.ws("/ws/tech"));
        request.setRawHeader("Cookie", service.cookie());
        raw->open(request);
        consoles.push_back(std::move(console));
    }
    if (!waitFor([&] { return consoleMessages == consoleCount; }, deadline)) {
        fail("the consoles did not get their lists");
    }

    const double cpuBefore = cpuSeconds(instances);
    const double memoryBefore = residentBytes(instances);
    std::deque<Visit> visits;
    int attached = 0;
    while (attached < visitCount) {
        while (static_cast<int>(visits.size()) < visitCount &&
               static_cast<int>(visits.size()) - attached < inFlight) {
            const auto k = visits.size();
            const Service& pages = instances[k];
            open(pages, instances[k + 1], visits.emplace_back(pages.origin()));
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        attached = static_cast<int>(
            std::count_if(visits.begin(), visits.end(), [](const Visit& v) { return v.attached; }));
        if (Clock::now() > deadline) {
            std::printf("N=%5d M=%2d  gave up after %lld s with %d visits set up\n", visitCount,
                        consoleCount, static_cast<long long>(configurationLimit.count()), attached);
            std::fflush(stdout);
            return;
        }
    }
    // Each console hears of each visit twice, opened and attached, and the set-up is done once
    // they all have.
    const long expected = static_cast<long>(consoleCount) * (1 + 2L * visitCount);
    if (!waitFor([&] { return consoleMessages >= expected; }, deadline)) {
        fail("the consoles did not hear of every visit");
    }
    const double cpuPerVisit = (cpuSeconds(instances) - cpuBefore) / visitCount;
    const double memoryPerVisit = (residentBytes(instances) - memoryBefore) / visitCount;

    // Control of the first visit from the first console, then frames one at a time.
    Visit& controlled = visits.front();
    QWebSocket& console = *consoles.front();
    int framesSeen = 0;
    controlled.onHelperMessage = [&](const QJsonObject& message) {
        const QString type = message.value(u"type").toString();
        if (type == protocol::type::offer)
            controlled.helper.sendTextMessage(compact({{"type", protocol::type::bind}}));
        if (type == protocol::type::input) ++framesSeen;
    };
    console.sendTextMessage(compact(
        {{"type", protocol::type::request}, {"code", controlled.code}, {"techName", "Bench"}}));
    if (!waitFor(
            [&] {
                return std::any_of(firstConsoleSession.begin(), firstConsoleSession.end(),
                                   [](const QJsonObject& m) {
                                       return m.value(u"state").toString() == u"control";
                                   });
            },
            deadline)) {
        fail("control was not granted");
    }
    std::vector<double> micros;
    for (int i = 0; i < inputFrames && Clock::now() < deadline; ++i) {
        const QJsonObject event{{"t", "move"}, {"x", (i % 100) / 100.0}, {"y", 0.5}};
        const int before = framesSeen;
        const auto start = Clock::now();
        console.sendTextMessage(compact({{"type", protocol::type::input}, {"e", event}}));
        console.flush();
        while (framesSeen == before) QCoreApplication::processEvents();
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::printf(
        "N=%5d M=%2d  set-up CPU %7.1f us/visit  memory %6.1f kB/visit  "
        "input p50 %6.3f ms  p99 %6.3f ms\n",
        visitCount, consoleCount, cpuPerVisit * 1e6, memoryPerVisit / 1024,
        percentile(micros, 0.5) / 1000, percentile(micros, 0.99) / 1000);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    // The bench's own thousands of sockets on the same loop as the service's, so that its
    // clients do not add a cost per socket to what is measured.
    auto dispatcher = std::make_unique<vornik::service::EpollEventDispatcher>();
    if (dispatcher->usable()) QCoreApplication::setEventDispatcher(dispatcher.release());
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    InstanceChoice choice;
    try {
        choice = vornik::bench::takeInstanceChoice(arguments);
    } catch (const std::invalid_argument& e) {
        std::fprintf(stderr, "service_load_bench: %s\n", e.what());
        return 2;
    }
    if (choice.count > 1) std::printf("%d instances\n", choice.count);
    // A service binary to measure instead of this build's, and the visit counts.
    QString servicePath = QStringLiteral(VORNIK_SERVICE_PATH);
    if (!arguments.isEmpty() && !arguments.front().front().isDigit()) {
        servicePath = arguments.takeFirst();
    }
    std::vector<int> counts;
    for (const QString& count : arguments) counts.push_back(std::clamp(count.toInt(), 1, 5000));
    if (counts.empty()) counts = {100, 1000, 5000};
    try {
        for (const int consoles : {1, 20}) {
            for (const int count : counts) runConfiguration(servicePath, choice, count, consoles);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "service_load_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
