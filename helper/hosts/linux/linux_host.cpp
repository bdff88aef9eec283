#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

#include <QDBusConnection>
#include <QGuiApplication>

#include "hosts/desktop.h"
#include "hosts/linux/linux_backend.h"
#include "hosts/linux/portal_desktop.h"
#include "hosts/linux/x11_desktop.h"
#include "adapters/x11/input_guardian.h"
#include "core/session/settings.h"

namespace vornik {

namespace {

std::string_view environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// Linux: X11 through XTest, or a Wayland desktop through its remote-desktop portal.
class LinuxHost final : public Host {
  public:
    // The guardian is forked before any thread starts, whichever backend is chosen later.
    LinuxHost() : guardian_(InputGuardian::start()) {}

    bool prepareApplication() override {
        wayland_ =
            isWaylandSession(environment("XDG_SESSION_TYPE"), environment("WAYLAND_DISPLAY"));
        connection_ = X11Connection::open(nullptr);
        // The window lives on X11 whenever it can, also under XWayland: there it keeps its
        // floating level during control.
        if (connection_ && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "xcb");
        }
        if (!connection_ && !wayland_) {
            std::fprintf(
                stderr,
                "vornik-helper: cannot open the X display \"%s\"; it runs on an X11 desktop.\n",
                environment("DISPLAY").data());
            return false;
        }
        return true;
    }

    std::unique_ptr<Desktop> openDesktop() override {
        // The session bus is asked only now: QtDBus starts a thread of its own.
        const LinuxSession session{
            wayland_, wayland_ ? PortalSession::remoteDesktopVersion(QDBusConnection::sessionBus())
                               : std::nullopt};
        if (chooseLinuxBackend(session) == LinuxBackend::Portal) {
            return std::make_unique<PortalDesktop>(QDBusConnection::sessionBus());
        }
        if (!connection_ || QGuiApplication::platformName() != QLatin1String("xcb")) {
            std::fprintf(stderr,
                         "vornik-helper: this desktop (%s) offers neither X11 nor the "
                         "remote-desktop portal.\n",
                         qPrintable(QGuiApplication::platformName()));
            return nullptr;
        }
        return std::make_unique<X11Desktop>(std::move(connection_),
                                            guardian_ != nullptr ? guardian_->fd() : -1);
    }

  private:
    std::unique_ptr<InputGuardian> guardian_;
    std::unique_ptr<X11Connection> connection_;
    bool wayland_ = false;
};

}  // namespace

std::string systemName() {
    return "linux";
}

std::string recordedVersion() {
    return ControllerSettings::buildVersion();
}

std::unique_ptr<Host> startHost() {
    return std::make_unique<LinuxHost>();
}

}  // namespace vornik
