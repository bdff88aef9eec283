#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cstring>

#include "input_holder.h"

// QtDBus delivers answers through the event loop, so the tests need an application.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 2 && std::strcmp(argv[1], vornik::test::holdInputOption) == 0) {
        return vornik::test::holdInput();
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
