#pragma once

#include <functional>

#include <QWidget>

#include "core/session/controller.h"

class QShowEvent;

namespace vornik {

class ContentView;

// The program's only window: the content at a fixed width, as tall as the current screen.
class MainWindow : public QWidget {
  public:
    // `onFirstShow` runs once, when the window is first shown; `quit` ends the program.
    MainWindow(Controller& controller, std::function<void()> onFirstShow,
               std::function<void()> quit);

    ContentView& content() { return *content_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    ContentView* content_;
    std::function<void()> onFirstShow_;
    bool shown_ = false;
};

}  // namespace vornik
