#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // The widgets need a running Qt application but no real display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
