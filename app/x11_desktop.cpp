#include "app/x11_desktop.h"

#include <cstdio>
#include <cstdlib>

#include <QGuiApplication>

#include "platform/x11/input_guardian.h"
#include "session/settings.h"

namespace vornik {

namespace {

std::unique_ptr<GuardianReportingXTestRequests> reportingTo(XTestRequests& xtest, int guardianFd) {
    if (guardianFd < 0) return nullptr;
    return std::make_unique<GuardianReportingXTestRequests>(xtest, guardianFd);
}

class X11Host final : public Host {
  public:
    X11Host() : guardian_(InputGuardian::start()) {}

    bool prepareApplication() override {
        // The helper replays input through X11, so its window lives there too, also under
        // XWayland.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
        connection_ = X11Connection::open(nullptr);
        if (!connection_) {
            const char* display = std::getenv("DISPLAY");
            std::fprintf(
                stderr,
                "vornik-helper: cannot open the X display \"%s\"; it runs on an X11 desktop.\n",
                display != nullptr ? display : "");
            return false;
        }
        return true;
    }

    std::unique_ptr<Desktop> openDesktop() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            std::fprintf(stderr,
                         "vornik-helper: this desktop (%s) is not supported yet; it runs on X11.\n",
                         qPrintable(QGuiApplication::platformName()));
            return nullptr;
        }
        return std::make_unique<X11Desktop>(std::move(connection_),
                                            guardian_ != nullptr ? guardian_->fd() : -1);
    }

  private:
    std::unique_ptr<InputGuardian> guardian_;
    std::unique_ptr<X11Connection> connection_;
};

}  // namespace

X11Desktop::X11Desktop(std::unique_ptr<X11Connection> connection, int guardianFd)
    : connection_(std::move(connection)),
      xlibRequests_(*connection_),
      reportingRequests_(reportingTo(xlibRequests_, guardianFd)),
      sink_(reportingRequests_ ? static_cast<XTestRequests&>(*reportingRequests_) : xlibRequests_),
      displays_(*connection_),
      pointer_(*connection_),
      trust_(*connection_) {}

std::string systemName() {
    return "linux";
}

std::string recordedVersion() {
    return ControllerSettings::buildVersion();
}

std::unique_ptr<Host> startHost() {
    return std::make_unique<X11Host>();
}

}  // namespace vornik
