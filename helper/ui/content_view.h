#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include "core/session/controller.h"
#include "core/session/phase.h"

namespace vornik {

// The window's content: the header line and the screen of the controller's phase.
class ContentView : public QWidget {
  public:
    ContentView(Controller& controller, std::function<void()> quit, QWidget* parent = nullptr);

    // Replaces the previous screen with the one of `phase`.
    void render(const Phase& phase);

  private:
    void activateDefault();

    Controller& controller_;
    std::function<void()> quit_;
    QVBoxLayout* column_;
    std::string code_;
    std::vector<QPointer<QWidget>> screenItems_;
    QPointer<QPushButton> defaultButton_;
};

}  // namespace vornik
