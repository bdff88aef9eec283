/*
 * Brings up a private D-Bus session with its accessibility bus and registry, or joins one that
 * already runs, and reads other programs' accessible objects over it with blocking calls. The
 * setup order is fixed, because each step needs the address or name the one before it provides:
 * session bus, launcher, accessibility bus, registry, focus listener. The readers share
 * accessibility_ and go through call(), which turns a failed request into an empty optional, so an
 * object that vanishes counts as absent rather than as an error. A setup failure throws
 * std::runtime_error after stop() has taken down what was already up.
 */
#include "support/atspi_bus.h"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <stdexcept>
#include <utility>

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

namespace vornik::test {

// QtDBus delivers signals to slots only.
class SignalReceiver : public QObject {
    Q_OBJECT

  public:
    explicit SignalReceiver(std::function<void(const QDBusMessage&)> handle)
        : handle_(std::move(handle)) {}

  public slots:
    // listenForFocus() names this slot as text through SLOT(), so a rename that misses it there
    // compiles and fails only at run time. Taking the QDBusMessage itself gives the handler the
    // sender and path besides the arguments.
    void received(const QDBusMessage& message) { handle_(message); }

  private:
    std::function<void(const QDBusMessage&)> handle_;
};

namespace {

// Applies to each wait and each call on its own, so a constructor that passes through several of
// them can take a multiple of it.
constexpr int deadlineMs = 10000;

constexpr const char* registryService = "org.a11y.atspi.Registry";
constexpr const char* accessibleInterface = "org.a11y.atspi.Accessible";
// Positions in the state bit set.
constexpr unsigned int focusedState = 12;
constexpr unsigned int showingState = 25;

// Only what this bus needs: no service is started on demand, so nothing from the machine's
// session joins it.
std::string sessionBusConfig(const std::string& socketDirectory) {
    // With unix:dir= the daemon picks the socket's file name itself, so the address cannot be
    // worked out from the directory and has to be read from the daemon's output.
    return R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=)" +
           socketDirectory + R"(</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";
}

// The machine's environment without anything that leads to the user's own session.
QProcessEnvironment isolatedEnvironment(const std::string& runtimeDirectory) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS",
                             "AT_SPI_BUS_ADDRESS", "XDG_RUNTIME_DIR"}) {
        environment.remove(QString::fromLatin1(name));
    }
    // Put back after the removal above, now pointing at the test's own directory. The constructor
    // adds the bus addresses to copies of this environment as they become known.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtimeDirectory));
    // The launcher reads the desktop's settings; these stay in memory rather than in dconf.
    environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
    return environment;
}

std::unique_ptr<QProcess> startDaemon(const QString& program, const QStringList& arguments,
                                      const QProcessEnvironment& environment,
                                      QProcess::ProcessChannelMode channels) {
    auto process = std::make_unique<QProcess>();
    process->setProgram(program);
    process->setArguments(arguments);
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(channels);
    // Runs in the child between fork and exec. The death signal reports only a parent that dies
    // after prctl(), so getppid() is compared with the pid captured before the fork to catch one
    // that died earlier. _exit() leaves without running the exit handlers copied from the test
    // process.
    process->setChildProcessModifier([parent = getpid()] {
        if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent) _exit(127);
    });
    process->start();
    // Covers only the launch of the program, such as a missing executable. Whether the daemon is
    // ready to serve is waited for separately, by its printed address or its bus name.
    if (!process->waitForStarted(deadlineMs)) {
        throw std::runtime_error("cannot start " + program.toStdString() + ": " +
                                 process->errorString().toStdString());
    }
    return process;
}

// Asks with SIGTERM first and uses SIGKILL only after the deadline, so one stubborn daemon can
// hold this up for two deadlines. A process that has already ended returns at once.
void stopProcess(QProcess& process) {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (process.waitForFinished(deadlineMs)) return;
    process.kill();
    process.waitForFinished(deadlineMs);
}

// Polls the bus for an owner of the name while Qt's events keep being processed; false means the
// deadline passed without one.
bool waitForName(QDBusConnection& connection, const char* name) {
    return QTest::qWaitFor(
        [&] { return connection.interface()->isServiceRegistered(QString::fromLatin1(name)); },
        deadlineMs);
}

// QDBus::Block waits without running an event loop, so no focus signal is handled in the middle of
// a call. Error replies and timeouts both come back as nullopt, and callers cannot tell them
// apart.
std::optional<QDBusMessage> call(QDBusConnection& connection, const AccessibleRef& object,
                                 const char* interface, const char* method,
                                 const QVariantList& arguments = {}) {
    QDBusMessage message = QDBusMessage::createMethodCall(
        object.service, object.path, QString::fromLatin1(interface), QString::fromLatin1(method));
    message.setArguments(arguments);
    QDBusMessage reply = connection.call(message, QDBus::Block, deadlineMs);
    if (reply.type() != QDBusMessage::ReplyMessage) return std::nullopt;
    return reply;
}

// The first value of a call's answer.
std::optional<QVariant> answer(QDBusConnection& connection, const AccessibleRef& object,
                               const char* interface, const char* method,
                               const QVariantList& arguments = {}) {
    const auto reply = call(connection, object, interface, method, arguments);
    if (!reply || reply->arguments().isEmpty()) return std::nullopt;
    return reply->arguments().at(0);
}

// Properties.Get wraps its result in a D-Bus variant, hence the QDBusVariant to unwrap before the
// string. An empty string is a property that was read and is empty; nullopt is one that could not
// be read.
std::optional<std::string> property(QDBusConnection& connection, const AccessibleRef& object,
                                    const char* name) {
    const auto value =
        answer(connection, object, "org.freedesktop.DBus.Properties", "Get",
               {QString::fromLatin1(accessibleInterface), QString::fromLatin1(name)});
    if (!value) return std::nullopt;
    return value->value<QDBusVariant>().variant().toString().toStdString();
}

bool hasState(const QList<uint>& states, unsigned int state) {
    // The states come as 32-bit words, lowest bits first: state 25 is bit 25 of word 0, and a
    // state 40 would be bit 8 of word 1. A word the reply does not contain counts as unset.
    const auto word = static_cast<qsizetype>(state / 32);
    return word < states.size() && (states.at(word) & (1U << (state % 32))) != 0;
}

}  // namespace

// The connection names contain this object's address because QtDBus hands back the existing
// connection when a name is reused; two objects alive at once would otherwise share one.
AccessibilityBus::AccessibilityBus(const std::string& runtimeDirectory)
    : sessionConnectionName_(
          QStringLiteral("atspi-session-%1").arg(reinterpret_cast<quintptr>(this))),
      accessibilityConnectionName_(
          QStringLiteral("atspi-accessibility-%1").arg(reinterpret_cast<quintptr>(this))) {
    try {
        const std::string configPath = runtimeDirectory + "/session-bus.conf";
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the daemon opens it.
        std::ofstream(configPath) << sessionBusConfig(runtimeDirectory);
        const QProcessEnvironment environment = isolatedEnvironment(runtimeDirectory);

        // The address is read from standard output, and separate channels keep anything the daemon
        // writes to standard error from mixing with that line.
        sessionBus_ =
            startDaemon(QStringLiteral("dbus-daemon"),
                        {QStringLiteral("--nofork"), QStringLiteral("--print-address"),
                         QStringLiteral("--config-file=") + QString::fromStdString(configPath)},
                        environment, QProcess::SeparateChannels);
        // Waits for a whole line, since output can arrive in pieces and a partial line would give
        // a truncated address. The wait also fails if the daemon exits early.
        while (!sessionBus_->canReadLine()) {
            if (!sessionBus_->waitForReadyRead(deadlineMs)) {
                throw std::runtime_error("the session bus reported no address");
            }
        }
        sessionAddress_ = sessionBus_->readLine().trimmed().toStdString();

        QProcessEnvironment onSession = environment;
        onSession.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                         QString::fromStdString(sessionAddress_));
        launcher_ = startDaemon(QStringLiteral("/usr/libexec/at-spi-bus-launcher"), {}, onSession,
                                QProcess::MergedChannels);
        // Has to come before the registry starts: the registry's environment needs the address
        // this returns, and asking for that address is what makes the launcher start the
        // accessibility bus.
        const QString accessibilityAddress = connectToBuses();

        // Started here rather than by the bus, so that it is this object's child.
        QProcessEnvironment onAccessibility = onSession;
        onAccessibility.insert(QStringLiteral("AT_SPI_BUS_ADDRESS"), accessibilityAddress);
        registry_ = startDaemon(QStringLiteral("/usr/libexec/at-spi2-registryd"), {},
                                onAccessibility, QProcess::MergedChannels);
        listenForFocus();
    } catch (const std::runtime_error& e) {
        // The destructor does not run for a constructor that throws, so the cleanup happens here.
        // The log is taken first, to show what the daemons said up to the failure rather than
        // while shutting down.
        const std::string messages = log();
        stop();
        throw std::runtime_error(std::string(e.what()) + "\n" + messages);
    }
}

// The three process pointers stay null here, so stop() closes only this object's connections and
// leaves the other session's daemons running.
AccessibilityBus::AccessibilityBus(const Existing& session)
    : sessionAddress_(session.sessionBusAddress),
      sessionConnectionName_(
          QStringLiteral("atspi-session-%1").arg(reinterpret_cast<quintptr>(this))),
      accessibilityConnectionName_(
          QStringLiteral("atspi-accessibility-%1").arg(reinterpret_cast<quintptr>(this))) {
    try {
        connectToBuses();
        listenForFocus();
    } catch (const std::runtime_error&) {
        stop();
        throw;
    }
}

// The local session handle may go out of scope: QtDBus keeps the connection under its name until
// stop() disconnects it. Only accessibility_ is kept as a member, since the later reads all use
// that bus.
QString AccessibilityBus::connectToBuses() {
    QDBusConnection session = QDBusConnection::connectToBus(
        QString::fromStdString(sessionAddress_), sessionConnectionName_);
    if (!session.isConnected()) throw std::runtime_error("cannot connect to the session bus");
    if (!waitForName(session, "org.a11y.Bus")) {
        throw std::runtime_error("the accessibility bus launcher did not come up");
    }
    // The launcher starts the accessibility bus for its first caller.
    const auto address =
        answer(session, {QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus")},
               "org.a11y.Bus", "GetAddress");
    if (!address) throw std::runtime_error("the launcher gave no accessibility bus");
    const QString accessibilityAddress = address->toString();
    accessibility_ =
        QDBusConnection::connectToBus(accessibilityAddress, accessibilityConnectionName_);
    if (!accessibility_->isConnected()) {
        throw std::runtime_error("cannot connect to the accessibility bus");
    }
    return accessibilityAddress;
}

void AccessibilityBus::listenForFocus() {
    if (!waitForName(*accessibility_, registryService)) {
        throw std::runtime_error("the accessibility registry did not come up");
    }

    // The second argument is 1 when an object gains the state and 0 when it loses it, so only
    // gains are recorded. The object is read at once, as its name may change later. One that can
    // no longer be read still adds an empty entry, so the number and order of focus changes stay
    // right.
    receiver_ = std::make_unique<SignalReceiver>([this](const QDBusMessage& message) {
        const QVariantList arguments = message.arguments();
        if (arguments.size() < 2 || arguments.at(1).toInt() != 1) return;
        const std::optional<AccessibleNode> node = readOne({message.service(), message.path()});
        focusEvents_.push_back(node ? FocusEvent{node->role, node->name, node->description}
                                    : FocusEvent{});
    });
    // The empty service and path match every sender, and {"focused"} filters on the first
    // argument, so other state changes do not reach the receiver. The match is requested before
    // the registry is asked for events, so that early ones are not missed.
    if (!accessibility_->connect(QString(), QString(),
                                 QStringLiteral("org.a11y.atspi.Event.Object"),
                                 QStringLiteral("StateChanged"), {QStringLiteral("focused")},
                                 QString(), receiver_.get(), SLOT(received(QDBusMessage)))) {
        throw std::runtime_error("cannot listen for focus changes");
    }
    // Toolkits send only the events some client has asked the registry for.
    if (!call(
            *accessibility_,
            {QString::fromLatin1(registryService), QStringLiteral("/org/a11y/atspi/registry")},
            "org.a11y.atspi.Registry", "RegisterEvent",
            {QStringLiteral("object:state-changed:focused"), QStringList(), QString()})) {
        throw std::runtime_error("the registry refused the focus listener");
    }
}

AccessibilityBus::~AccessibilityBus() {
    stop();
}

// Also called from a constructor that failed halfway, so each process pointer may be null. The
// receiver goes first, because its handler uses accessibility_. That handle is then dropped before
// the disconnect, since QtDBus keeps a connection open while a QDBusConnection still refers to it.
void AccessibilityBus::stop() {
    receiver_.reset();
    accessibility_.reset();
    QDBusConnection::disconnectFromBus(accessibilityConnectionName_);
    QDBusConnection::disconnectFromBus(sessionConnectionName_);
    // The registry and the accessibility bus end with the launcher, the launcher with the
    // session bus; each is still stopped in turn, so that none outlives this object.
    for (std::unique_ptr<QProcess>* process : {&registry_, &launcher_, &sessionBus_}) {
        if (*process) stopProcess(**process);
    }
}

std::string AccessibilityBus::log() const {
    std::string text;
    const std::pair<const char*, QProcess*> daemons[] = {
        {"session bus", sessionBus_.get()},
        {"launcher", launcher_.get()},
        {"registry", registry_.get()},
    };
    for (const auto& [name, process] : daemons) {
        if (process == nullptr) continue;
        // Peeked, not read, so that a later log shows it again.
        const QByteArray errors = process->peek(process->bytesAvailable());
        if (!errors.isEmpty()) text += std::string(name) + ":\n" + errors.toStdString() + "\n";
    }
    return text;
}

std::optional<AccessibleRef> AccessibilityBus::waitForApplication(const std::string& name) {
    const AccessibleRef root{QString::fromLatin1(registryService),
                             QStringLiteral("/org/a11y/atspi/accessible/root")};
    std::optional<AccessibleRef> found;
    // The result of the wait is ignored because `found` already tells success from timeout. Each
    // round asks the registry for its list afresh; an application whose name cannot be read
    // compares unequal and is simply tried again.
    static_cast<void>(QTest::qWaitFor(
        [&] {
            for (const AccessibleRef& application : children(root)) {
                if (property(*accessibility_, application, "Name") == name) {
                    found = application;
                    return true;
                }
            }
            return false;
        },
        deadlineMs));
    return found;
}

std::vector<AccessibleRef> AccessibilityBus::applications(const std::string& name, qint64 pid) {
    const AccessibleRef root{QString::fromLatin1(registryService),
                             QStringLiteral("/org/a11y/atspi/accessible/root")};
    std::vector<AccessibleRef> found;
    for (const AccessibleRef& application : children(root)) {
        // The name is checked first, so the bus is asked for a process id only for applications
        // that match it. The id belongs to the owner of the bus name, not to anything the
        // application says about itself.
        if (property(*accessibility_, application, "Name") == name &&
            accessibility_->interface()->servicePid(application.service).value() == pid) {
            found.push_back(application);
        }
    }
    return found;
}

// The reply is an array of (bus name, object path) pairs. A failed call gives an empty list, the
// same as an object without children.
std::vector<AccessibleRef> AccessibilityBus::children(const AccessibleRef& object) {
    std::vector<AccessibleRef> refs;
    const auto reply = answer(*accessibility_, object, accessibleInterface, "GetChildren");
    if (!reply) return refs;
    // The const matters: QDBusArgument overloads beginStructure() and endStructure(), and the
    // const versions read while the others write.
    const auto list = reply->value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        QString service;
        QDBusObjectPath path;
        list.beginStructure();
        list >> service >> path;
        list.endStructure();
        refs.push_back({service, path.path()});
    }
    list.endArray();
    return refs;
}

// Fills in a single object and leaves its children empty. Role, states, name and description are
// all required, so an object that vanishes between these calls gives nullopt rather than a
// half-filled node.
std::optional<AccessibleNode> AccessibilityBus::readOne(const AccessibleRef& object) {
    const auto role = answer(*accessibility_, object, accessibleInterface, "GetRoleName");
    const auto states = answer(*accessibility_, object, accessibleInterface, "GetState");
    const std::optional<std::string> name = property(*accessibility_, object, "Name");
    const std::optional<std::string> description = property(*accessibility_, object, "Description");
    if (!role || !states || !name || !description) return std::nullopt;
    const auto bits = qdbus_cast<QList<uint>>(*states);
    AccessibleNode node;
    node.role = role->toString().toStdString();
    node.name = *name;
    node.description = *description;
    const auto interfaces = answer(*accessibility_, object, accessibleInterface, "GetInterfaces");
    // Text is fetched only from editable objects; 0 and -1 ask for everything from the first
    // character to the end. If this fails, the node is kept with an empty text.
    if (interfaces &&
        interfaces->toStringList().contains(QStringLiteral("org.a11y.atspi.EditableText"))) {
        const auto text =
            answer(*accessibility_, object, "org.a11y.atspi.Text", "GetText", {0, -1});
        if (text) node.text = text->toString().toStdString();
    }
    node.focused = hasState(bits, focusedState);
    node.showing = hasState(bits, showingState);
    return node;
}

// Depth first, with several blocking calls per object, so the result is not a snapshot: the
// program can change its tree during the walk. A child that cannot be read is dropped together
// with everything below it.
std::optional<AccessibleNode> AccessibilityBus::read(const AccessibleRef& object) {
    std::optional<AccessibleNode> node = readOne(object);
    if (!node) return std::nullopt;
    for (const AccessibleRef& child : children(object)) {
        if (std::optional<AccessibleNode> below = read(child)) {
            node->children.push_back(std::move(*below));
        }
    }
    return node;
}

}  // namespace vornik::test

#include "atspi_bus.moc"
