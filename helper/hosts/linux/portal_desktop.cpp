#include "hosts/linux/portal_desktop.h"

#include <QGuiApplication>
#include <QWindow>

namespace vornik {
namespace {

// The portal's name for the helper's window, so the desktop's dialog belongs to it. Only
// X11 windows can be named without a protocol extension Qt does not offer.
QString parentWindow() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return {};
    for (const QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible()) {
            return QStringLiteral("x11:%1").arg(window->winId(), 0, 16);
        }
    }
    return {};
}

}  // namespace

PortalDesktop::PortalDesktop(QDBusConnection bus)
    : session_(std::move(bus)),
      sink_(session_),
      displays_(session_),
      pointer_(session_),
      permission_(session_, parentWindow) {}

}  // namespace vornik
