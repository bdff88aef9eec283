#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vornik::test {

// How the test answers the desktop's remote-desktop dialog.
enum class DialogAnswer {
    Allow,      // switch on remote interaction, then share
    ShareOnly,  // share the screen with remote interaction left off
    Cancel,
};

// One monitor of the headless desktop, in logical pixels of the desktop's layout.
struct VirtualMonitor {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// A private Wayland desktop for one test process, started in the order it needs: a session
// bus of its own, PipeWire with its session manager, the accessibility bus, a headless
// compositor (GNOME's mutter or KDE's KWin) with one 1280×800 monitor or, on GNOME, the
// monitors given, the first of them primary, that desktop's portal backend and the portal. Every
// process dies with the test process and is stopped when this object goes. Needs a
// QCoreApplication.
class WaylandStack {
  public:
    static constexpr int monitorWidth = 1280;
    static constexpr int monitorHeight = 800;

    enum class Parts { BusOnly, Desktop };
    enum class Flavour { Gnome, Kde };

    // Throws std::runtime_error, with what the processes said, when a part does not come up.
    explicit WaylandStack(Parts parts = Parts::Desktop, Flavour flavour = Flavour::Gnome,
                          std::vector<VirtualMonitor> monitors = {
                              {0, 0, monitorWidth, monitorHeight}});
    ~WaylandStack();
    WaylandStack(const WaylandStack&) = delete;
    WaylandStack& operator=(const WaylandStack&) = delete;

    // The environment a client of this desktop runs in.
    QProcessEnvironment environment() const { return environment_; }
    // A new connection to the desktop's session bus, under a name of its own.
    QDBusConnection connectToBus(const QString& name) const;

    // Waits for the dialog and answers it through the accessibility bus; throws when it
    // does not appear.
    void answerDialog(DialogAnswer answer) const;

    // Clicks the showing button of that name in the program of process `pid`, through the
    // accessibility bus; throws when none shows.
    void pressButton(const QString& label, qint64 pid) const;

    // Stops the portal, as when it crashes, and starts a new one.
    void stopPortal();
    void startPortal();

    // A program on the desktop, started with its output kept; it dies with the test process.
    std::unique_ptr<QProcess> launch(const QString& program, const QStringList& arguments) const;

    // The last lines each part wrote, for failure messages.
    std::string logs() const;

  private:
    // In the desktop's environment, or in `environment` when given.
    QProcess& startPart(const QString& name, const QString& program, const QStringList& arguments,
                        const std::optional<QProcessEnvironment>& environment = std::nullopt);
    void waitForName(const QString& name) const;
    QString watchName() const;
    void runAnswer(const QStringList& arguments) const;
    void waitForFile(const QString& name) const;
    void startGnome(const std::vector<VirtualMonitor>& monitors);
    void arrange(const std::vector<VirtualMonitor>& monitors) const;
    // Runs a short command on the desktop and returns what it printed; throws when it fails.
    std::string run(const QString& program, const QStringList& arguments) const;
    void startKde();

    QTemporaryDir runtime_;
    QProcessEnvironment environment_;
    QString busAddress_;
    std::vector<std::unique_ptr<QProcess>> parts_;
    std::vector<QString> partNames_;
};

// Runs the event loop until `done()` holds or `milliseconds` pass; whether it held.
bool runEventsUntil(const std::function<bool()>& done, int milliseconds);

// Where the scripts of these tests lie.
QString testScript(const char* name);

}  // namespace vornik::test
