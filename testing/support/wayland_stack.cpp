/*
 * Builds a private Wayland desktop for a test out of real programs: a session bus, then PipeWire,
 * the accessibility bus, a compositor with its portal backend, and the portal. The constructor
 * starts them in the order in which they depend on each other and waits after most of them for a
 * bus name or a socket file. environment_ grows on the way, and each part gets a copy as it stands
 * at its start, so a variable must be inserted before the parts that need it. The destructor stops
 * the parts in reverse. Failures throw with the ends of the parts' logs.
 */
#include "support/wayland_stack.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

namespace vornik::test {
namespace {

// Each part is ready in about a second here; the margin is for a loaded 2-core machine.
constexpr int partDeadlineMs = 30000;
// Applies twice in stop(): once after the request to end and once after the kill.
constexpr int stopDeadlineMs = 5000;
// Names the compositor's socket in the runtime directory, which waitForFile() looks for and
// WAYLAND_DISPLAY passes on.
constexpr const char* waylandName = "wayland-test";

// A part must not outlive the test process, also when the test crashes.
void dieWithParent() {
    // Runs in the child between fork and exec. A parent that died before prctl() took effect would
    // send no signal, so its pid is compared again afterwards. _exit() leaves without running the
    // exit handlers copied from the test process.
    const pid_t parent = getppid();
    if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent) _exit(127);
}

std::unique_ptr<QProcess> makeProcess(const QProcessEnvironment& environment) {
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment);
    // Has to be in place before start(), as the environment has, to reach the child.
    process->setChildProcessModifier(dieWithParent);
    return process;
}

void stop(QProcess& process) {
    // Does nothing for a part that has already ended, so stopping one twice is harmless.
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(stopDeadlineMs)) {
        process.kill();
        process.waitForFinished(stopDeadlineMs);
    }
}

// Lets any client own any name and send to any other. With "unix:dir" the daemon makes up the name
// of its socket in the directory, so the address is known only once the daemon prints it.
QString busConfig(const QString& directory) {
    return QStringLiteral(
               "<busconfig><type>session</type><listen>unix:dir=%1</listen>"
               "<auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\"/>"
               "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
        .arg(directory);
}

}  // namespace

bool runEventsUntil(const std::function<bool()>& done, int milliseconds) {
    const QDeadlineTimer deadline(milliseconds);
    // The conditions may change in other processes, which signal nothing here: the timer
    // wakes the loop to look again.
    QTimer wake;
    // Sets how late a change elsewhere can be noticed: about 20 ms.
    wake.start(20);
    // The condition is looked at before the deadline, so one that already holds succeeds even with
    // no time left.
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

QString testScript(const char* name) {
    return QStringLiteral(VORNIK_WAYLAND_TEST_DATA "/") + QLatin1String(name);
}

// When this throws, the destructor does not run; the parts started so far are killed as their
// QProcess objects in parts_ are destroyed.
WaylandStack::WaylandStack(Parts parts, Flavour flavour, std::vector<VirtualMonitor> monitors) {
    // startKde() takes no list of monitors and starts KWin with one fixed size, so several could
    // not be honoured there.
    if (monitors.empty() || (flavour == Flavour::Kde && monitors.size() > 1)) {
        throw std::runtime_error("a desktop has one monitor or, on GNOME, several");
    }
    if (!runtime_.isValid()) throw std::runtime_error("cannot make a runtime directory");
    const QString dir = runtime_.path();
    QDir(dir).mkpath(QStringLiteral("home"));
    // The XDG rules want the runtime directory open to its owner alone.
    QFile::setPermissions(dir,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    environment_ = QProcessEnvironment::systemEnvironment();
    // Values inherited from the session that runs the test would lead the parts to that desktop
    // and its buses instead of this one.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS",
                             "XDG_SESSION_TYPE", "XAUTHORITY", "AT_SPI_BUS_ADDRESS"}) {
        environment_.remove(QLatin1String(name));
    }
    // Sockets, settings and caches all go below the private directory. GSettings kept in memory
    // neither read nor change the user's own.
    environment_.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir);
    environment_.insert(QStringLiteral("HOME"), dir + QStringLiteral("/home"));
    environment_.insert(QStringLiteral("XDG_CONFIG_HOME"), dir + QStringLiteral("/home/.config"));
    environment_.insert(QStringLiteral("XDG_DATA_HOME"), dir + QStringLiteral("/home/.local"));
    environment_.insert(QStringLiteral("XDG_CACHE_HOME"), dir + QStringLiteral("/home/.cache"));
    environment_.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
    // The portal picks its backend by this name.
    environment_.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), flavour == Flavour::Gnome
                                                                   ? QStringLiteral("GNOME")
                                                                   : QStringLiteral("KDE"));
    // An inherited 1 would keep GTK programs off the accessibility bus.
    environment_.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("0"));

    QFile config(dir + QStringLiteral("/bus.conf"));
    if (!config.open(QIODevice::WriteOnly) || config.write(busConfig(dir).toUtf8()) < 0) {
        throw std::runtime_error("cannot write the bus configuration");
    }
    // Flushes the text to disk before the daemon reads it.
    config.close();

    QProcess& bus = startPart(QStringLiteral("dbus-daemon"), QStringLiteral("dbus-daemon"),
                              {QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                               QStringLiteral("--config-file=") + config.fileName()});
    bus.setReadChannel(QProcess::StandardOutput);
    // Also ends the wait when the daemon has ended, so that a failed start is reported at once and
    // not after the whole deadline. The second look at canReadLine() tells the two outcomes apart.
    if (!runEventsUntil([&bus] { return bus.canReadLine() || bus.state() == QProcess::NotRunning; },
                        partDeadlineMs) ||
        !bus.canReadLine()) {
        throw std::runtime_error("the session bus did not start\n" + logs());
    }
    busAddress_ = QString::fromUtf8(bus.readLine()).trimmed();
    // Only parts started from here on find the bus, which is why it comes before all others.
    environment_.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress_);
    if (parts == Parts::BusOnly) return;

    startPart(QStringLiteral("pipewire"), QStringLiteral("pipewire"), {});
    // PipeWire's socket; its clients can connect once it exists.
    waitForFile(QStringLiteral("pipewire-0"));
    // Links a screen cast's stream to the program that reads it, as on a desktop.
    startPart(QStringLiteral("wireplumber"), QStringLiteral("wireplumber"), {});
    // The portal's dialog registers with the accessibility bus only if it exists first.
    startPart(QStringLiteral("at-spi"), QStringLiteral("/usr/libexec/at-spi-bus-launcher"), {});
    waitForName(QStringLiteral("org.a11y.Bus"));
    if (flavour == Flavour::Gnome) {
        startGnome(monitors);
    } else {
        startKde();
    }
    // Comes last, when the backend already owns its name on the bus.
    startPortal();
}

void WaylandStack::startPortal() {
    // After stopPortal() this adds a second entry named "portal" and leaves the ended one in
    // place.
    startPart(QStringLiteral("portal"), QStringLiteral("/usr/libexec/xdg-desktop-portal"), {});
    waitForName(QStringLiteral("org.freedesktop.portal.Desktop"));
}

void WaylandStack::stopPortal() {
    // Goes through all entries, since each startPortal() adds one; those already ended return at
    // once. None is erased, because parts_ and partNames_ belong together by index.
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        if (partNames_[i] == QLatin1String("portal")) stop(*parts_[i]);
    }
}

void WaylandStack::startGnome(const std::vector<VirtualMonitor>& monitors) {
    QStringList arguments{QStringLiteral("--headless"), QStringLiteral("--wayland"),
                          QStringLiteral("--no-x11"),
                          QStringLiteral("--wayland-display=") + QLatin1String(waylandName)};
    for (const VirtualMonitor& monitor : monitors) {
        // One option per monitor, with a value such as "1920x1080". The order matters, as
        // arrange() names the monitors by their index.
        arguments << QStringLiteral("--virtual-monitor")
                  << QStringLiteral("%1x%2").arg(monitor.width).arg(monitor.height);
    }
    startPart(QStringLiteral("mutter"), QStringLiteral("mutter"), arguments);
    // The socket alone does not show that mutter's D-Bus services are up, so each name that is
    // needed is awaited too.
    waitForFile(QLatin1String(waylandName));
    waitForName(QStringLiteral("org.gnome.Mutter.RemoteDesktop"));
    waitForName(QStringLiteral("org.gnome.Mutter.ScreenCast"));
    waitForName(QStringLiteral("org.gnome.Mutter.DisplayConfig"));
    if (monitors.size() > 1) arrange(monitors);
    // Inserted only now that the compositor answers; the GNOME backend is the first part to get
    // it.
    environment_.insert(QStringLiteral("WAYLAND_DISPLAY"), QLatin1String(waylandName));
    environment_.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    startPart(QStringLiteral("portal-gnome"),
              QStringLiteral("/usr/libexec/xdg-desktop-portal-gnome"), {});
    // The portal reads what its backend offers once, when it starts.
    waitForName(QStringLiteral("org.freedesktop.impl.portal.desktop.gnome"));
}

// Mutter lays its virtual monitors out in an order of its own: they are put where the test
// wants them, as the display settings would, and named by mutter as it made them.
void WaylandStack::arrange(const std::vector<VirtualMonitor>& monitors) const {
    // What both calls have in common; the method's name and its arguments are appended to it.
    const QStringList call{
        QStringLiteral("call"),          QStringLiteral("--session"),
        QStringLiteral("--dest"),        QStringLiteral("org.gnome.Mutter.DisplayConfig"),
        QStringLiteral("--object-path"), QStringLiteral("/org/gnome/Mutter/DisplayConfig"),
        QStringLiteral("--method")};
    const std::string state =
        run(QStringLiteral("gdbus"),
            call + QStringList{QStringLiteral("org.gnome.Mutter.DisplayConfig.GetCurrentState")});
    // The state begins with its serial: "(uint32 2, [...".
    const std::string serialType = "uint32 ";
    const std::size_t typeAt = state.find(serialType);
    if (typeAt == std::string::npos) throw std::runtime_error("no display state: " + state);
    const std::size_t serialAt = typeAt + serialType.size();
    // In "(uint32 2, [" the type is found at 1 and is 7 characters long, so the serial starts at 8
    // and ends before the comma at 9, which gives "2". Mutter accepts a new layout only with the
    // serial of its current state.
    const QString serial =
        QString::fromStdString(state.substr(serialAt, state.find(',', serialAt) - serialAt));
    QStringList logical;
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        const VirtualMonitor& m = monitors[i];
        logical << QStringLiteral("(%1,%2,1.0,uint32 0,%3,[('Meta-%4','%5x%6@60.000',@a{sv} {})])")
                       .arg(m.x)
                       .arg(m.y)
                       .arg(i == 0 ? QStringLiteral("true") : QStringLiteral("false"))
                       .arg(i)
                       .arg(m.width)
                       .arg(m.height);
    }
    // Method 1 applies the layout for this session only, without asking to keep it.
    run(QStringLiteral("gdbus"),
        call + QStringList{QStringLiteral("org.gnome.Mutter.DisplayConfig.ApplyMonitorsConfig"),
                           serial, QStringLiteral("1"),
                           QLatin1Char('[') + logical.join(QLatin1Char(',')) + QLatin1Char(']'),
                           QStringLiteral("@a{sv} {}")});
}

// Waits for a short-lived program while this process's event loop keeps running, and returns what
// it printed. A non-zero exit code throws with its error output; one that overruns the deadline is
// killed when its QProcess goes.
std::string WaylandStack::run(const QString& program, const QStringList& arguments) const {
    auto process = launch(program, arguments);
    QProcess& running = *process;
    if (!runEventsUntil([&running] { return running.state() == QProcess::NotRunning; },
                        partDeadlineMs) ||
        running.exitCode() != 0) {
        throw std::runtime_error(program.toStdString() +
                                 " failed: " + running.readAllStandardError().toStdString());
    }
    return running.readAllStandardOutput().toStdString();
}

void WaylandStack::startKde() {
    // KWin carries a file capability that a container may refuse to grant, which fails its
    // start; a copy has none. It must keep its name: KWin's own Qt platform checks it.
    const QString kwin = runtime_.filePath(QStringLiteral("kwin_wayland"));
    // The copy takes over the permission bits and so can be executed. It fails if the target
    // exists already.
    if (!QFile::copy(QStringLiteral("/usr/bin/kwin_wayland"), kwin)) {
        throw std::runtime_error("cannot copy /usr/bin/kwin_wayland");
    }
    // Draws to a virtual output, so no screen or graphics session is needed.
    startPart(QStringLiteral("kwin"), kwin,
              {QStringLiteral("--virtual"), QStringLiteral("--no-lockscreen"),
               QStringLiteral("--no-global-shortcuts"), QStringLiteral("--socket"),
               QLatin1String(waylandName), QStringLiteral("--width"), QString::number(monitorWidth),
               QStringLiteral("--height"), QString::number(monitorHeight)});
    waitForFile(QLatin1String(waylandName));
    waitForName(QStringLiteral("org.kde.KWin"));
    environment_.insert(QStringLiteral("WAYLAND_DISPLAY"), QLatin1String(waylandName));
    environment_.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    // The KDE backend is a Qt program of its own, on the compositor.
    QProcessEnvironment onWayland = environment_;
    // Set on a copy, for the backend alone: in environment_ it would reach the portal and the
    // programs launched later as well.
    onWayland.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    startPart(QStringLiteral("portal-kde"),
              QStringLiteral(VORNIK_MULTIARCH_LIBEXEC "/xdg-desktop-portal-kde"), {}, onWayland);
    waitForName(QStringLiteral("org.freedesktop.impl.portal.desktop.kde"));
}

WaylandStack::~WaylandStack() {
    // Last started, first stopped, so that no part loses the bus or the compositor while it still
    // runs.
    for (auto part = parts_.rbegin(); part != parts_.rend(); ++part) stop(**part);
    // Named connections outlive the bus; a later desktop of this process must not get this one.
    QDBusConnection::disconnectFromBus(watchName());
}

QString WaylandStack::watchName() const {
    // The runtime path makes the name differ between two desktops in one process.
    return QStringLiteral("vornik-stack-watch:") + runtime_.path();
}

// Starts a part that lives as long as the desktop. Without an environment of its own it gets
// environment_ as it is now. The returned reference stays valid while further parts are added,
// since parts_ holds pointers.
QProcess& WaylandStack::startPart(const QString& name, const QString& program,
                                  const QStringList& arguments,
                                  const std::optional<QProcessEnvironment>& environment) {
    auto process = makeProcess(environment.value_or(environment_));
    // The bus keeps its output on a pipe, because the constructor reads the address from it. The
    // others write to files, which logs() can read at any time.
    if (name != QLatin1String("dbus-daemon")) {
        process->setStandardOutputFile(runtime_.filePath(name + QStringLiteral(".log")));
    }
    process->setStandardErrorFile(runtime_.filePath(name + QStringLiteral(".err")));
    process->start(program, arguments);
    if (!process->waitForStarted(partDeadlineMs)) {
        throw std::runtime_error("cannot run " + program.toStdString());
    }
    // Both lists grow together and only after a successful start, so an index always means the
    // same part in each.
    parts_.push_back(std::move(process));
    partNames_.push_back(name);
    return *parts_.back();
}

QDBusConnection WaylandStack::connectToBus(const QString& name) const {
    // Qt returns the existing connection when the name is already in use, so repeated waits share
    // one.
    return QDBusConnection::connectToBus(busAddress_, name);
}

void WaylandStack::waitForName(const QString& name) const {
    QDBusConnection bus = connectToBus(watchName());
    if (!bus.isConnected()) throw std::runtime_error("cannot reach the session bus\n" + logs());
    // An error reply counts as false here, so the question is simply asked again until the
    // deadline.
    if (!runEventsUntil([&] { return bus.interface()->isServiceRegistered(name).value(); },
                        partDeadlineMs))
        throw std::runtime_error(name.toStdString() + " did not appear\n" + logs());
}

void WaylandStack::waitForFile(const QString& name) const {
    const QString path = runtime_.filePath(name);
    // Looks only for the file's presence, with a path relative to the runtime directory.
    if (!runEventsUntil([&path] { return QFile::exists(path); }, partDeadlineMs)) {
        throw std::runtime_error(path.toStdString() + " did not appear\n" + logs());
    }
}

void WaylandStack::answerDialog(DialogAnswer answer) const {
    // Anything other than Allow and ShareOnly is answered with a cancel.
    const char* how = answer == DialogAnswer::Allow       ? "allow"
                      : answer == DialogAnswer::ShareOnly ? "share"
                                                          : "cancel";
    runAnswer({QLatin1String(how)});
}

void WaylandStack::pressButton(const QString& label, qint64 pid) const {
    runAnswer({QStringLiteral("press"), label, QString::number(pid)});
}

void WaylandStack::runAnswer(const QStringList& arguments) const {
    auto answering = launch(QStringLiteral("/usr/bin/python3"),
                            QStringList{testScript("answer_dialog.py")} + arguments);
    // The dialog appears only after the portal client's own steps, which need the event loop.
    const QProcess& script = *answering;
    // Exit code 0 is the script's only sign of success; otherwise its error output is thrown
    // together with the logs of all parts.
    if (!runEventsUntil([&script] { return script.state() == QProcess::NotRunning; },
                        partDeadlineMs) ||
        answering->exitCode() != 0) {
        throw std::runtime_error("the dialog was not answered: " +
                                 answering->readAllStandardError().toStdString() + "\n" + logs());
    }
}

// Starts a helper program that is not kept in parts_: the caller owns it, reads its output from
// the pipes, and kills it by letting the QProcess go if it still runs.
std::unique_ptr<QProcess> WaylandStack::launch(const QString& program,
                                               const QStringList& arguments) const {
    auto process = makeProcess(environment_);
    process->start(program, arguments);
    if (!process->waitForStarted(partDeadlineMs)) {
        throw std::runtime_error("cannot run " + program.toStdString());
    }
    return process;
}

std::string WaylandStack::logs() const {
    std::string text;
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        const QString& name = partNames_[i];
        // A part that died takes its share of the desktop with it, often without a word.
        const QProcess& part = *parts_[i];
        // The exit code means something only after a normal exit, so a crash is reported as a
        // signal instead.
        if (part.state() == QProcess::NotRunning) {
            text += "--- " + name.toStdString() + " has ended" +
                    (part.exitStatus() == QProcess::CrashExit
                         ? std::string(" on a signal")
                         : ", exit code " + std::to_string(part.exitCode())) +
                    "\n";
        }
        for (const char* suffix : {".log", ".err"}) {
            QFile file(runtime_.filePath(name + QLatin1String(suffix)));
            // The bus has no ".log" file, so a file that cannot be opened is passed over.
            if (!file.open(QIODevice::ReadOnly)) continue;
            const QByteArray content = file.readAll();
            if (content.isEmpty()) continue;
            // The last 2000 bytes are enough to show how a part ended without flooding the test's
            // report.
            text += "--- " + name.toStdString() + suffix + "\n" +
                    content.right(2000).toStdString() + "\n";
        }
    }
    return text;
}

}  // namespace vornik::test
