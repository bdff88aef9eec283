// The whole path of a technician's move on one machine: a console socket to the real service,
// the service to the real helper, the helper's XTest move on a private Xvfb. Beside it, the same
// move posted straight through XTest, timed the same way.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>
#include <QWebSocket>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "rules/protocol.h"
#include "support/x_desktop.h"
#include "support/xvfb_server.h"
#include "technician_cookie.h"

namespace {

namespace protocol = vornik::service::protocol;
using Clock = std::chrono::steady_clock;
using vornik::e2e::DisplayHandle;
using vornik::e2e::RootPoint;

constexpr int screenWidth = 1600;
constexpr int screenHeight = 1000;
constexpr int samples = 2000;
constexpr auto stepTimeout = std::chrono::seconds(20);
// Polling without a pause starves the helper in the X server's scheduler.
constexpr auto pollPause = std::chrono::microseconds(50);

void fail(const std::string& what) {
    throw std::runtime_error(what);
}

bool waitFor(const std::function<bool()>& done) {
    const auto deadline = Clock::now() + stepTimeout;
    while (!done()) {
        if (Clock::now() > deadline) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// A page's socket as a browser opens it: with the service's origin and Nagle off, which
// browsers set on their own sockets.
class PageSocket {
  public:
    explicit PageSocket(const QString& origin) : socket_(origin) {
        QObject::connect(&socket_, &QWebSocket::textMessageReceived, [this](const QString& text) {
            received_.push_back(QJsonDocument::fromJson(text.toUtf8()).object());
        });
    }

    void open(const QUrl& url, const QByteArray& cookie = {}) {
        QNetworkRequest request(url);
        if (!cookie.isEmpty()) request.setRawHeader("Cookie", cookie);
        socket_.open(request);
        if (!waitFor([this] { return socket_.state() == QAbstractSocket::ConnectedState; })) {
            fail("cannot open " + url.toString().toStdString());
        }
        if (auto* tcp = socket_.findChild<QTcpSocket*>()) {
            tcp->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        }
    }

    void send(const QJsonObject& message) {
        socket_.sendTextMessage(
            QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
        socket_.flush();
    }

    QJsonObject next(const std::function<bool(const QJsonObject&)>& wanted, const char* what) {
        std::optional<QJsonObject> found;
        const bool arrived = waitFor([&] {
            while (!received_.empty()) {
                QJsonObject message = received_.front();
                received_.erase(received_.begin());
                if (wanted(message)) {
                    found = message;
                    return true;
                }
            }
            return false;
        });
        if (!arrived) fail(std::string("no ") + what);
        return *found;
    }

  private:
    std::vector<QJsonObject> received_;
    QWebSocket socket_;
};

std::function<bool(const QJsonObject&)> ofType(const char* type, const char* state = nullptr) {
    return [type, state](const QJsonObject& m) {
        return m.value(u"type").toString() == QLatin1String(type) &&
               (state == nullptr || m.value(u"state").toString() == QLatin1String(state));
    };
}

class Program {
  public:
    Program(const QString& path, const QStringList& arguments, const QProcessEnvironment& env) {
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(path, arguments);
        if (!process_.waitForStarted()) fail("cannot start " + path.toStdString());
    }
    ~Program() {
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    QString readLine() {
        if (!waitFor([this] { return process_.canReadLine(); })) fail("no line from a program");
        return QString::fromUtf8(process_.readLine()).trimmed();
    }

  private:
    QProcess process_;
};

// The window's height, once it has kept it for a while: each of the helper's screens has its own.
int settledHeight(Display* display, Window window) {
    std::optional<int> last;
    auto since = Clock::now();
    const auto deadline = since + stepTimeout;
    while (Clock::now() < deadline) {
        const std::optional<int> height = vornik::e2e::windowHeight(display, window);
        if (height != last) {
            last = height;
            since = Clock::now();
        } else if (last && Clock::now() - since > std::chrono::milliseconds(300)) {
            return *last;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    fail("the helper's window never settled");
    return 0;
}

bool near(RootPoint a, RootPoint b) {
    return std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1;
}

RootPoint target(int i) {
    const int wobble = i % 97;
    return i % 2 == 0 ? RootPoint{300 + wobble, 250 + wobble}
                      : RootPoint{1250 - wobble, 750 - wobble};
}

// Microseconds from posting each move to the X server's pointer being there.
std::vector<double> measure(Display* watcher, const std::function<void(RootPoint)>& post) {
    std::vector<double> micros;
    micros.reserve(samples);
    for (int i = 0; i < samples; ++i) {
        const RootPoint to = target(i);
        const auto start = Clock::now();
        post(to);
        while (!near(vornik::e2e::pointerPosition(watcher), to)) {
            if (Clock::now() - start > stepTimeout) fail("a move never reached the X server");
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(pollPause);
        }
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        QCoreApplication::processEvents();
    }
    return micros;
}

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1));
    return values[index];
}

void print(const char* path, const std::vector<double>& micros) {
    std::printf("%-34s p50 %8.3f ms   p99 %8.3f ms   (%zu moves)\n", path,
                percentile(micros, 0.50) / 1000, percentile(micros, 0.99) / 1000, micros.size());
}

void run() {
    vornik::test::XvfbServer xvfb(screenWidth, screenHeight);
    xvfb.setMonitors({{"only", 0, 0, screenWidth, screenHeight, true}});
    const DisplayHandle display(XOpenDisplay(xvfb.displayName().c_str()));
    const DisplayHandle poster(XOpenDisplay(xvfb.displayName().c_str()));
    if (!display || !poster) fail("cannot open " + xvfb.displayName());

    const QProcessEnvironment plain = QProcessEnvironment::systemEnvironment();
    Program service(QStringLiteral(VORNIK_SERVICE_PATH),
                    {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")}, plain);
    const QString listening = service.readLine();
    const QUrl base(listening.mid(listening.indexOf(u"http")));
    const QString signIn = service.readLine();
    const QByteArray cookie =
        vornik::bench::technicianCookie(QUrl(signIn.mid(signIn.indexOf(u"http"))));
    QUrl ws = base;
    ws.setScheme(QStringLiteral("ws"));
    const QString origin = base.toString(QUrl::RemovePath | QUrl::StripTrailingSlash);

    PageSocket customer(origin);
    customer.open(ws.resolved(QUrl(QStringLiteral("/ws/customer"))));
    const QString code =
        customer.next(ofType(protocol::type::visit), "reference number").value(u"code").toString();
    customer.send(
        {{"type", protocol::type::screen}, {"width", screenWidth}, {"height", screenHeight}});
    PageSocket console(origin);
    console.open(ws.resolved(QUrl(QStringLiteral("/ws/tech"))), cookie);

    const QTemporaryDir runtime;
    QProcessEnvironment env = plain;
    env.insert(QStringLiteral("DISPLAY"), QString::fromStdString(xvfb.displayName()));
    env.insert(QStringLiteral("VORNIK_SERVER"),
               ws.resolved(QUrl(QStringLiteral("/ws/helper"))).toString());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    Program helper(QStringLiteral(VORNIK_HELPER_PATH), {}, env);

    std::optional<Window> window;
    if (!waitFor([&] {
            window = vornik::e2e::findWindowTitled(display.get(), "Vornik Helper");
            return window.has_value();
        })) {
        fail("no helper window");
    }
    settledHeight(display.get(), *window);
    vornik::e2e::focus(display.get(), *window);
    vornik::e2e::typeText(display.get(), code.toStdString());
    vornik::e2e::tapKey(display.get(), XK_Return);
    customer.next(ofType(protocol::type::state, "helper"), "helper attached");
    const int waiting = settledHeight(display.get(), *window);

    console.send({{"type", protocol::type::request}, {"code", code}, {"techName", "Bench"}});
    console.next(ofType(protocol::type::session, "asking"), "asking");
    if (!waitFor([&] { return vornik::e2e::windowHeight(display.get(), *window) != waiting; })) {
        fail("no consent screen");
    }
    settledHeight(display.get(), *window);
    vornik::e2e::focus(display.get(), *window);
    vornik::e2e::tapKey(display.get(), XK_Return);
    console.next(ofType(protocol::type::session, "control"), "control");
    settledHeight(display.get(), *window);

    const std::vector<double> throughHelper = measure(display.get(), [&](RootPoint to) {
        console.send({{"type", protocol::type::input},
                      {"e", QJsonObject{{"t", "move"},
                                        {"x", to.x / static_cast<double>(screenWidth - 1)},
                                        {"y", to.y / static_cast<double>(screenHeight - 1)}}}});
    });
    const std::vector<double> bare = measure(display.get(), [&](RootPoint to) {
        XTestFakeMotionEvent(poster.get(), -1, to.x, to.y, CurrentTime);
        XFlush(poster.get());
    });
    print("console socket -> X pointer", throughHelper);
    print("bare XTest move -> X pointer", bare);
    console.send({{"type", protocol::type::stop}});
    console.next(ofType(protocol::type::session, "ended"), "end of control");
}

}  // namespace

int main(int argc, char** argv) {
    const QCoreApplication app(argc, argv);
    try {
        run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "console_pointer_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
