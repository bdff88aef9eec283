#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // The scripted service needs an event loop; the tests do their X work through Xlib.
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
