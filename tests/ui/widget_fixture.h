#pragma once

#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

#include "ui/content_view.h"
#include "ui/main_window.h"
#include "fakes/controller_fixture.h"

namespace vornik {

// The window on a controller wired to fakes, shown and active so keys and focus behave.
class WidgetTest : public ControllerTest {
  public:
    WidgetTest()
        : window(
              *controller, [this] { ++firstShows; }, [this] { ++quits; }) {}

    void SetUp() override {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    ContentView& content() { return window.content(); }

    // Replaced screens are deleted late, by a queued call; tests look at the current one only.
    static void settle() {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    template <typename T = QWidget>
    T* find(const char* name) {
        settle();
        return content().findChild<T*>(QString::fromLatin1(name));
    }

    // The column's children, in order.
    std::vector<QWidget*> column() {
        settle();
        std::vector<QWidget*> items;
        QLayout* layout = content().layout();
        for (int i = 0; i < layout->count(); ++i) {
            if (QWidget* w = layout->itemAt(i)->widget()) items.push_back(w);
        }
        return items;
    }

    // A key as the user types it: to whatever has the keyboard focus.
    void press(Qt::Key key) {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target ? target : &window, key);
        settle();
    }

    std::string focusedName() {
        QWidget* focused = QApplication::focusWidget();
        return focused ? focused->objectName().toStdString() : std::string();
    }

    static std::string shownText(const QLabel& label) {
        if (label.textFormat() != Qt::RichText) return label.text().toStdString();
        QTextDocument document;
        document.setHtml(label.text());
        return document.toPlainText().toStdString();
    }

    std::string sentCode() {
        for (const auto& m : sent()) {
            if (m["type"] == "code") return m["code"].get<std::string>();
        }
        return {};
    }

    int count(const std::string& type) {
        int n = 0;
        for (const std::string& t : sentTypes()) n += t == type ? 1 : 0;
        return n;
    }

    void toNeedsPermission() {
        permission.granted = false;
        toOffer();
        controller->allow();
    }
    void toEnded() {
        toOffer();
        controller->decline();
    }
    void toFailed() {
        controller->start();
        connectionFails();
    }

    int firstShows = 0;
    int quits = 0;
    MainWindow window;
};

// Brings the controller to one phase, the way the service and the user do.
struct Journey {
    std::string name;
    void (*reach)(WidgetTest&);
    std::string focus;  // where the keyboard focus lands: a text or the field, never a button
    friend void PrintTo(const Journey& c, std::ostream* os) { *os << c.name; }
};

inline const std::vector<Journey>& journeys() {
    static const std::vector<Journey> all = {
        {"connecting", [](WidgetTest& t) { t.controller->start(); }, "message"},
        {"needCode", [](WidgetTest& t) { t.toNeedCode(); }, "codeField"},
        {"offer", [](WidgetTest& t) { t.toOffer(); }, "title"},
        {"needsPermission", [](WidgetTest& t) { t.toNeedsPermission(); }, "title"},
        {"starting", [](WidgetTest& t) { t.toStarting(); }, "message"},
        {"active", [](WidgetTest& t) { t.toActive(); }, "title"},
        {"ended", [](WidgetTest& t) { t.toEnded(); }, "message"},
        {"failed", [](WidgetTest& t) { t.toFailed(); }, "message"},
    };
    return all;
}

}  // namespace vornik
