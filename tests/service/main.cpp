#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // The clients and the service's process run on this loop.
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
