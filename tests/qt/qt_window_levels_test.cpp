/*
 * Checks on real windows that setLevel() turns staying on top on and off, for windows already
 * shown and for those shown later, and that activate() brings a visible one forward. Each test
 * waits for its window to be exposed before reading its state.
 */
#include "adapters/qt/qt_window_levels.h"

#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace vornik {
namespace {

// Asks both the widget and its native window, which does not exist until the widget has been
// created natively.
bool staysOnTop(const QWidget& widget) {
    return widget.windowFlags().testFlag(Qt::WindowStaysOnTopHint) && widget.windowHandle() &&
           widget.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
}

// Not the opposite of staysOnTop(): a flag left on only one of the two fails both checks.
bool staysOnTopNowhere(const QWidget& widget) {
    return !widget.windowFlags().testFlag(Qt::WindowStaysOnTopHint) &&
           !(widget.windowHandle() &&
             widget.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST(QtWindowLevels, LevelTogglesStaysOnTopAndKeepsTheWindowShown) {
    QWidget widget;
    widget.resize(200, 100);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    QtWindowLevels levels;

    levels.setLevel(WindowLevel::Floating);
    EXPECT_TRUE(staysOnTop(widget));
    // Qt hides a widget when its window flags change, so it has to be shown again after each
    // switch.
    EXPECT_TRUE(widget.isVisible());
    EXPECT_TRUE(widget.windowHandle()->isVisible());

    levels.setLevel(WindowLevel::Normal);
    EXPECT_TRUE(staysOnTopNowhere(widget));
    EXPECT_TRUE(widget.isVisible());
    EXPECT_TRUE(widget.windowHandle()->isVisible());
}

TEST(QtWindowLevels, LevelReachesWindowsShownLater) {
    QWidget widget;
    widget.resize(200, 100);
    QtWindowLevels levels;
    levels.setLevel(WindowLevel::Floating);

    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    EXPECT_TRUE(staysOnTop(widget));
    levels.setLevel(WindowLevel::Normal);
}

TEST(QtWindowLevels, ActivateBringsAVisibleWindowToTheFront) {
    QWidget first;
    QWidget second;
    first.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&first));
    second.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&second));
    second.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&second));
    // Leaves only the first window visible, so activate() must pass over the hidden one.
    second.hide();

    QtWindowLevels levels;
    levels.activate();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&first));
}

}  // namespace
}  // namespace vornik
