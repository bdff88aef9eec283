#include "adapters/qt/qt_windows.h"

#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace vornik {
namespace {

bool staysOnTop(const QWidget& widget) {
    return widget.windowFlags().testFlag(Qt::WindowStaysOnTopHint) && widget.windowHandle() &&
           widget.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
}

bool staysOnTopNowhere(const QWidget& widget) {
    return !widget.windowFlags().testFlag(Qt::WindowStaysOnTopHint) &&
           !(widget.windowHandle() &&
             widget.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST(QtWindows, LevelTogglesStaysOnTopAndKeepsTheWindowShown) {
    QWidget widget;
    widget.resize(200, 100);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    QtWindows windows;

    windows.setLevel(WindowLevel::Floating);
    EXPECT_TRUE(staysOnTop(widget));
    EXPECT_TRUE(widget.isVisible());
    EXPECT_TRUE(widget.windowHandle()->isVisible());

    windows.setLevel(WindowLevel::Normal);
    EXPECT_TRUE(staysOnTopNowhere(widget));
    EXPECT_TRUE(widget.isVisible());
    EXPECT_TRUE(widget.windowHandle()->isVisible());
}

TEST(QtWindows, LevelReachesWindowsShownLater) {
    QWidget widget;
    widget.resize(200, 100);
    QtWindows windows;
    windows.setLevel(WindowLevel::Floating);

    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    EXPECT_TRUE(staysOnTop(widget));
    windows.setLevel(WindowLevel::Normal);
}

TEST(QtWindows, ActivateBringsAVisibleWindowToTheFront) {
    QWidget first;
    QWidget second;
    first.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&first));
    second.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&second));
    second.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&second));
    second.hide();

    QtWindows windows;
    windows.activate();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&first));
}

}  // namespace
}  // namespace vornik
