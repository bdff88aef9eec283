#include "adapters/qt/qt_window_levels.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace vornik {

void QtWindowLevels::setLevel(WindowLevel level) {
    const bool onTop = level != WindowLevel::Normal;
    // QWidget::setWindowFlags would re-create and hide a shown window. The widget only records
    // the flag here, for windows it creates later; the native windows below change in place.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        Qt::WindowFlags flags = widget->windowFlags();
        flags.setFlag(Qt::WindowStaysOnTopHint, onTop);
        widget->overrideWindowFlags(flags);
    }
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        window->setFlag(Qt::WindowStaysOnTopHint, onTop);
    }
}

void QtWindowLevels::activate() {
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (!window->isVisible()) continue;
        window->raise();
        window->requestActivate();
    }
}

}  // namespace vornik
