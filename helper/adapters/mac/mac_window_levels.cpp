/*
 * Sets the level of the helper's own windows or brings them forward. Both methods collect the
 * windows afresh on each call, so one created after setLevel is not touched until the next call.
 */
#include "adapters/mac/mac_window_levels.h"

#include <QApplication>
#include <QWidget>

#include <vector>

#include "adapters/mac/appkit_calls.h"

namespace vornik {
namespace {

struct HelperWindow {
    appkit::NativeView view;
    bool shown;
};

// Plain windows and dialogs that AppKit already has a window for. One not created yet has
// nothing to change.
std::vector<HelperWindow> helperWindows() {
    std::vector<HelperWindow> windows;
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = widget->windowType();
        if (type != Qt::Window && type != Qt::Dialog) continue;
        // internalWinId gives 0 for a widget without a native window, where winId would create
        // one.
        const WId view = widget->internalWinId();
        if (view == 0) continue;
        windows.push_back({static_cast<appkit::NativeView>(view), widget->isVisible()});
    }
    return windows;
}

}  // namespace

void MacWindowLevels::setLevel(WindowLevel level) {
    for (const HelperWindow& window : helperWindows()) appkit::setWindowLevel(window.view, level);
}

void MacWindowLevels::activate() {
    // Checked before activating, since afterwards the application may already count as active and
    // the request would be skipped.
    if (!appkit::applicationIsActive()) appkit::requestAttention();
    appkit::activateApplication();
    for (const HelperWindow& window : helperWindows()) {
        if (window.shown) appkit::orderFrontRegardless(window.view);
    }
}

}  // namespace vornik
