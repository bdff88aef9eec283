#include <cstdio>
#include <cstdlib>
#include <memory>

#include <QApplication>

#include "app/command_line.h"
#include "app/main_window.h"
#include "app/termination_signals.h"
#include "app/x11_desktop.h"
#include "platform/qt/qt_clock.h"
#include "platform/qt/qt_connection.h"
#include "platform/qt/qt_scheduler.h"
#include "platform/qt/qt_windows.h"
#include "platform/x11/input_guardian.h"
#include "session/controller.h"

namespace {

using namespace vornik;

int run(int argc, char** argv, const InputGuardian* guardian, TerminationSignals& terminations) {
    // The helper replays input through X11, so its window lives there too, also under
    // XWayland.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
    std::unique_ptr<X11Connection> x11 = X11Connection::open(nullptr);
    if (!x11) {
        const char* display = std::getenv("DISPLAY");
        std::fprintf(
            stderr, "vornik-helper: cannot open the X display \"%s\"; it runs on an X11 desktop.\n",
            display != nullptr ? display : "");
        return 1;
    }

    QApplication app(argc, argv);
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        std::fprintf(stderr,
                     "vornik-helper: this desktop (%s) is not supported yet; it runs on X11.\n",
                     qPrintable(QGuiApplication::platformName()));
        return 1;
    }

    X11Desktop desktop(std::move(x11), guardian != nullptr ? guardian->fd() : -1);
    QtScheduler scheduler;
    QtConnector connector;
    QtWindows windows;
    QtClock clock;
    const std::shared_ptr<Controller> controller =
        Controller::create({connector, scheduler, windows, desktop.trust(), desktop.pointer(),
                            desktop.displays(), desktop.sink(), clock},
                           ControllerSettings::fromBuildAndEnvironment("linux"));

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
    const std::string version = ControllerSettings::fromBuildAndEnvironment("linux").version;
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
    // Both before any thread starts: the guardian is forked, and the signals are blocked for
    // every thread Qt starts later.
    const std::unique_ptr<InputGuardian> guardian = InputGuardian::start();
    TerminationSignals terminations;
    return run(argc, argv, guardian.get(), terminations);
}
