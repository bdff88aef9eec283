#include <cstdio>
#include <memory>
#include <string>

#include <QApplication>

#include "command_line.h"
#include "hosts/desktop.h"
#include "ui/main_window.h"
#include "ui/translations.h"
#include "adapters/qt/termination_signals.h"
#include "adapters/qt/qt_clock.h"
#include "adapters/qt/qt_connection.h"
#include "adapters/qt/qt_scheduler.h"
#include "core/session/controller.h"
#include "core/session/settings.h"

namespace {

using namespace vornik;

int run(int argc, char** argv, Host& host, const std::string& version,
        TerminationSignals& terminations) {
    if (!host.prepareApplication()) return 1;
    QApplication app(argc, argv);
    // Wayland compositors find the window's menu entry and icon by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("vornik-helper"));
    // The person's language as their system names it; English where the helper has none.
    const std::unique_ptr<QTranslator> translation = installTranslation(QLocale::system());
    const std::unique_ptr<Desktop> desktop = host.openDesktop();
    if (!desktop) return 1;

    ControllerSettings settings =
        ControllerSettings::fromBuildAndEnvironment(desktop->systemName());
    settings.version = version;
    QtScheduler scheduler;
    QtConnector connector;
    QtClock clock;
    const std::shared_ptr<Controller> controller = Controller::create(
        {connector, scheduler, desktop->windowLevels(), desktop->inputPermission(),
         desktop->pointer(), desktop->displays(), desktop->displayMarkers(), desktop->sink(),
         clock},
        settings);

    QObject::connect(&app, &QCoreApplication::aboutToQuit, [weak = std::weak_ptr(controller)] {
        if (const auto c = weak.lock()) c->shutdown();
    });
    terminations.watch(&app, [] { QCoreApplication::quit(); });

    // The window goes before the controller, so it may hold it plainly.
    Controller& c = *controller;
    MainWindow window(
        c, [&c] { c.start(); }, [] { QCoreApplication::quit(); });
    window.show();
    return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
    const CommandLine commandLine = readCommandLine(argc, argv);
    const std::string version = recordedVersion();
    switch (commandLine.action) {
        case CommandLine::Action::PrintVersion:
            std::printf("%s\n", version.c_str());
            return 0;
        case CommandLine::Action::PrintHelp:
            std::printf("%s", helpText(version).c_str());
            return 0;
        case CommandLine::Action::Refuse:
            std::fprintf(stderr, "vornik-helper: unknown option %s (see --help)\n",
                         commandLine.problem.c_str());
            return 2;
        case CommandLine::Action::Run:
            break;
    }
    // Both before any thread starts: the host may fork (the X11 input guardian), and the
    // signals are blocked for every thread Qt starts later.
    const std::unique_ptr<Host> host = startHost();
    TerminationSignals terminations;
    return run(argc, argv, *host, version, terminations);
}
