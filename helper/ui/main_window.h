#pragma once

#include <functional>

#include <QMainWindow>

#include "core/session/controller.h"

class QShowEvent;

namespace vornik {

class ContentView;

// The program's only window: the content at a fixed width, as tall as the current screen.
// A main window, not a plain widget, because only that is a frame to assistive technologies
// (a plain top-level widget reads as a filler, and tools that look for the program's frame
// miss it).
class MainWindow : public QMainWindow {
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
