// Whether the helper's connection sends small frames at once, read from its socket the way
// only Linux lets one read another socket's options.
#include <unistd.h>

#include <optional>

#include <QTest>

#include <gtest/gtest.h>

#include "adapters/qt/qt_connection.h"
#include "support/loopback_peer.h"
#include "support/socket_options.h"

namespace vornik {
namespace {

constexpr std::size_t limit = 65536;
constexpr int timeoutMs = 10000;

// Input and pointer reports are small frames: none may wait for the one before to be
// acknowledged.
TEST(QtConnection, SendsFramesWithoutDelay) {
    test::LoopbackPeer server;
    ASSERT_TRUE(server.listen());
    QtConnector connector;
    const auto connection = connector.open(server.url(), limit);
    ASSERT_TRUE(server.waitForClient());
    connection->send("one");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.texts().empty(); }, timeoutMs));
    // This process holds one socket towards the server's port: the connection's.
    const std::optional<bool> noDelay = test::noDelayTowards(::getpid(), server.port());
    ASSERT_TRUE(noDelay.has_value());
    EXPECT_TRUE(*noDelay);
}

}  // namespace
}  // namespace vornik
