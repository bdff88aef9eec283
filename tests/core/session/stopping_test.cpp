/*
 * Checks the two ways the helper itself ends control: stop, which tells the service and closes a
 * little later, and shutdown, which closes at once without a message. Both must first release the
 * keys and buttons that the service's input left pressed.
 */
#include "fakes/controller_fixture.h"

namespace vornik {
namespace {

TEST_F(ControllerTest, StopReleasesBeforeTellingTheService) {
    toActive();
    serviceSends(R"({"type": "input", "e": {"t": "key", "code": "KeyA", "down": true}})");
    serviceSends(R"({"type": "input", "e": {"t": "down", "b": 2}})");
    std::vector<std::size_t> sentAtRelease;
    // Set after the two presses, so it sees just their releases. Each notes how many messages had
    // been sent; both equal to before means that stop went out afterwards.
    sink.onPost = [&](const SyntheticEvent&) { sentAtRelease.push_back(connection().sent.size()); };
    const std::size_t before = connection().sent.size();

    controller->stop();
    EXPECT_EQ(sentAtRelease, (std::vector<std::size_t>{before, before}));
    EXPECT_EQ(sentTypes().back(), "stop");
    EXPECT_TRUE(controller->injector().pressed().keys().empty());
    EXPECT_TRUE(controller->injector().pressed().buttons().empty());
    EXPECT_EQ(controller->phase(), Phase{phase::Ended{"You stopped control."}});
    EXPECT_EQ(windowLevels.level, WindowLevel::Normal);
    EXPECT_FALSE(controller->isReportingPointer());
}

TEST_F(ControllerTest, StopClosesAMomentLater) {
    toActive();
    controller->stop();
    // The close comes 0.3 seconds after the stop, and input arriving in between is dropped.
    scheduler.advance(0.29);
    EXPECT_FALSE(connection().cancelledWith.has_value());
    serviceSends(R"({"type": "input", "e": {"t": "move"}})");
    EXPECT_TRUE(sink.events.empty());
    scheduler.advance(0.01);
    EXPECT_EQ(connection().cancelledWith, 1000);
    scheduler.runPending();
    EXPECT_EQ(controller->phase(), Phase{phase::Ended{"You stopped control."}});
}

TEST_F(ControllerTest, UnboundWithinTheDelayWins) {
    toActive();
    controller->stop();
    scheduler.advance(0.1);
    serviceSends(R"({"type": "unbound", "reason": "customer-stopped"})");
    // The service's answer closes the connection at 0.1 seconds instead of 0.3. The customer's
    // reason does not replace the ended text, and no second connection is opened.
    EXPECT_EQ(connection().cancelledWith, 1000);
    EXPECT_FALSE(controller->isConnected());
    scheduler.advance(1);
    EXPECT_EQ(controller->phase(), Phase{phase::Ended{"You stopped control."}});
    EXPECT_EQ(connector.connections.size(), 1u);
}

TEST_F(ControllerTest, ShutdownReleasesAndClosesWithoutAMessage) {
    toActive();
    serviceSends(R"({"type": "input", "e": {"t": "down", "b": 0}})");
    // Forgets the phases published on the way here, so the check below sees shutdown alone.
    published.clear();
    const std::size_t before = connection().sent.size();
    controller->shutdown();
    EXPECT_TRUE(controller->injector().pressed().buttons().empty());
    EXPECT_EQ(sink.events.back().kind, EventKind::ButtonUp);
    EXPECT_EQ(sink.events.back().button, PhysicalButton::Left);
    EXPECT_EQ(connection().sent.size(), before);
    EXPECT_EQ(connection().cancelledWith, 1000);
    EXPECT_TRUE(published.empty());
    EXPECT_EQ(windowLevels.level, WindowLevel::Normal);
}

}  // namespace
}  // namespace vornik
