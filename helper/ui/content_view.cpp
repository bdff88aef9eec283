#include "ui/content_view.h"

#include <utility>

#include <QApplication>
#include <QMetaObject>
#include <QShortcut>
#include <QVBoxLayout>

#include "ui/screens.h"

namespace vornik {

namespace {

constexpr int columnSpacing = 16;
constexpr int columnMargin = 24;

}  // namespace

ContentView::ContentView(Controller& controller, std::function<void()> quit, QWidget* parent)
    : QWidget(parent),
      controller_(controller),
      quit_(std::move(quit)),
      column_(new QVBoxLayout(this)) {
    setObjectName("content");
    column_->setSpacing(columnSpacing);
    column_->setContentsMargins(columnMargin, columnMargin, columnMargin, columnMargin);
    column_->addWidget(buildHeader(*this));

    // A plain widget has no dialog's default button, so Return is routed here.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WindowShortcut);
        shortcut->setAutoRepeat(false);
        QObject::connect(shortcut, &QShortcut::activated, this, [this] { activateDefault(); });
    }

    controller_.observePhase([view = QPointer<ContentView>(this)](const Phase& phase) {
        if (view) view->render(phase);
    });
    render(controller_.phase());
}

void ContentView::render(const Phase& phase) {
    const std::vector<QPointer<QWidget>> old = std::exchange(screenItems_, {});
    for (const QPointer<QWidget>& item : old) {
        if (item) column_->removeWidget(item);
    }

    const Screen screen = buildScreen(phase, *this, {controller_, quit_, code_});
    for (const ScreenItem& item : screen.items) {
        column_->addWidget(item.widget, 0, item.alignment);
        item.widget->show();
        screenItems_.emplace_back(item.widget);
    }
    defaultButton_ = screen.defaultButton;
    if (defaultButton_) defaultButton_->setDefault(true);
    // Straight from the old screen to the new one, so that a screen reader hears of nothing in
    // between and the focus never passes over a button.
    if (screen.focus) screen.focus->setFocus(Qt::OtherFocusReason);

    // The old screen may hold the sender of the signal that led here, so it goes later; the
    // deletion is queued so that it happens also for a screen replaced before the event loop
    // started.
    for (const QPointer<QWidget>& item : old) {
        if (!item) continue;
        item->hide();
        QMetaObject::invokeMethod(item, &QObject::deleteLater, Qt::QueuedConnection);
    }
    // The window's size follows the new screen at once, also while it is hidden.
    for (QWidget* widget = this; widget; widget = widget->parentWidget()) {
        if (widget->layout()) widget->layout()->activate();
    }
}

void ContentView::activateDefault() {
    // A focused button answers Return itself, as Space would; otherwise the default one does.
    auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
    if (focused && isAncestorOf(focused)) {
        focused->click();
    } else if (defaultButton_) {
        defaultButton_->click();
    }
}

}  // namespace vornik
