#include "ui/main_window.h"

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
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The window takes the content's size: the user cannot resize it, and it grows or
    // shrinks with each screen so wrapped text is never cut.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    content_->setFixedWidth(contentWidth);
    layout->addWidget(content_);
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shown_) return;
    shown_ = true;
    if (onFirstShow_) onFirstShow_();
}

}  // namespace vornik
