#include "ui/main_window.h"

#include <QLayout>
#include <QVBoxLayout>

#include "ui/content_view.h"

namespace vornik {

namespace {

constexpr int contentWidth = 440;

}  // namespace

MainWindow::MainWindow(Controller& controller, std::function<void()> onFirstShow,
                       std::function<void()> quit)
    : content_(new ContentView(controller, std::move(quit), this)),
      onFirstShow_(std::move(onFirstShow)) {
    setWindowTitle(QStringLiteral("Vornik Helper"));
    // The window takes the content's size: the user cannot resize it, and it grows or
    // shrinks with each screen so wrapped text is never cut. A main window's own layout
    // ignores the height that wrapped text needs at a given width; a box layout around the
    // content asks for it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    auto* central = new QWidget(this);
    auto* box = new QVBoxLayout(central);
    box->setContentsMargins(0, 0, 0, 0);
    content_->setFixedWidth(contentWidth);
    box->addWidget(content_);
    setCentralWidget(central);
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shown_) return;
    shown_ = true;
    if (onFirstShow_) onFirstShow_();
}

}  // namespace vornik
