#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // The window adapter reads the application's widgets; no real display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
