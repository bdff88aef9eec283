#pragma once

#include <functional>
#include <string>
#include <vector>

#include <Qt>

#include "core/session/controller.h"
#include "core/session/phase.h"

class QPushButton;
class QWidget;

namespace vornik {

// What the screens' controls act on; it outlives every screen's widgets.
struct ScreenContext {
    Controller& controller;
    const std::function<void()>& quit;
    // The typed reference number; the root view keeps it so it survives a change of screen.
    std::string& code;
};

// One widget of the column, and where it sits across the column's width.
struct ScreenItem {
    ScreenItem(QWidget* w, Qt::Alignment a = {}) : widget(w), alignment(a) {}

    QWidget* widget;
    // None: the widget spans the column (texts and rows); a lone button keeps its own width.
    Qt::Alignment alignment;
};

// One screen's widgets, children of the column's widget, in column order.
struct Screen {
    std::vector<ScreenItem> items;
    // Activated by Return unless a button has the keyboard focus.
    QPushButton* defaultButton = nullptr;
    // Takes the keyboard focus when the screen appears, so that a screen reader reads it at
    // once: the screen's first text, or the field the user types into. Never a button, so no
    // key meant for somewhere else presses one.
    QWidget* focus = nullptr;
};

// The header line shown above every screen.
QWidget* buildHeader(QWidget& parent);

Screen buildScreen(const Phase& phase, QWidget& parent, const ScreenContext& context);

}  // namespace vornik
