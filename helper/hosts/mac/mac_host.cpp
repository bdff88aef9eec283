/*
 * Provides the macOS host: startHost makes a MacHost, which in turn makes a MacDesktop. Unlike the
 * Linux and Windows hosts, it holds no input guardian.
 */
#include <memory>
#include <string>

#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include "hosts/desktop.h"
#include "hosts/mac/mac_desktop.h"
#include "adapters/mac/mac_bundle_version.h"

namespace vornik {

namespace {

// The window comes up with the application; nothing has to precede it.
class MacHost final : public Host {
  public:
    bool prepareApplication() override { return true; }

    std::unique_ptr<Desktop> openDesktop() override {
        // The lambda captures nothing, so the desktop can keep it without depending on this host.
        return std::make_unique<MacDesktop>([](const std::string& url) {
            QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
        });
    }
};

}  // namespace

std::string systemName() {
    return "macos";
}

std::string recordedVersion() {
    // Asked of the bundle adapter, where the Linux and Windows hosts use
    // ControllerSettings::buildVersion.
    return macBundleVersion();
}

std::unique_ptr<Host> startHost() {
    return std::make_unique<MacHost>();
}

}  // namespace vornik
