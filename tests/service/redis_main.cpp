#include <memory>

#include <QCoreApplication>

#include <gtest/gtest.h>

#include "server/epoll_dispatcher.h"

// The Redis clients run on the loop the service runs on.
int main(int argc, char** argv) {
    auto dispatcher = std::make_unique<vornik::service::EpollEventDispatcher>();
    if (!dispatcher->usable()) return 1;
    QCoreApplication::setEventDispatcher(dispatcher.release());
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
