// The routes and acceptances that let control's input skip the owner: only the owner of the
// peer's visit sets them up or withdraws them, and they go with the peer.
#include "server/remote_peers.h"

#include <gtest/gtest.h>

namespace vornik::service {
namespace {

constexpr PeerId helper = 7;
constexpr PeerId otherHelper = 8;
constexpr PeerId console = 3;

class RemotePeersTest : public ::testing::Test {
  protected:
    void SetUp() override {
        peers_.relay(helper, {"owner", "000042", {}, {}});
        peers_.relay(otherHelper, {"owner", "000043", {}, {}});
    }

    RemotePeers peers_;
};

TEST_F(RemotePeersTest, AcceptsInputOnlyFromTheConsoleTheOwnerNamed) {
    peers_.acceptInput(helper, "stranger", {"b", console});
    EXPECT_FALSE(peers_.acceptedFrom("b", console));
    peers_.acceptInput(helper, "owner", {"b", console});
    EXPECT_EQ(peers_.acceptedFrom("b", console), helper);
    EXPECT_FALSE(peers_.acceptedFrom("c", console));
    EXPECT_FALSE(peers_.acceptedFrom("b", console + 1));
}

TEST_F(RemotePeersTest, ForgetsAnAcceptanceWithdrawnOrGoneWithItsHelper) {
    const struct {
        const char* name;
        void (*end)(RemotePeers&);
        bool kept;
    } ends[] = {
        {"withdrawn by another", [](RemotePeers& p) { p.withdraw(helper, "stranger"); }, true},
        {"withdrawn by the owner", [](RemotePeers& p) { p.withdraw(helper, "owner"); }, false},
        {"helper no longer relayed", [](RemotePeers& p) { p.stopRelaying(helper); }, false},
        {"helper relayed anew",
         [](RemotePeers& p) { p.relay(helper, {"owner", "000042", {}, {}}); }, false},
        {"console accepted for another helper",
         [](RemotePeers& p) { p.acceptInput(otherHelper, "owner", {"b", console}); }, false},
    };
    for (const auto& end : ends) {
        SCOPED_TRACE(end.name);
        SetUp();
        peers_.acceptInput(helper, "owner", {"b", console});
        end.end(peers_);
        const std::optional<PeerId> accepted = peers_.acceptedFrom("b", console);
        EXPECT_EQ(accepted == helper, end.kept);
        // What the helper still holds agrees with the index.
        EXPECT_EQ(peers_.relayed(helper) && peers_.relayed(helper)->acceptsFrom, end.kept);
    }
}

TEST_F(RemotePeersTest, RoutesAConsolesInputOnlyAtItsOwnersWord) {
    peers_.relay(console, {"owner", "000042", {}, {}});
    peers_.routeInput(console, "stranger", {"c", helper});
    EXPECT_EQ(peers_.inputRoute(console), nullptr);
    peers_.routeInput(console, "owner", {"c", helper});
    ASSERT_NE(peers_.inputRoute(console), nullptr);
    EXPECT_EQ(peers_.inputRoute(console)->helper.instance, "c");
    EXPECT_EQ(peers_.inputRoute(console)->helper.theirs, helper);
    peers_.withdraw(console, "owner");
    EXPECT_EQ(peers_.inputRoute(console), nullptr);
    peers_.routeInput(console, "owner", {"c", helper});
    peers_.stopRelaying(console);
    EXPECT_EQ(peers_.inputRoute(console), nullptr);
}

}  // namespace
}  // namespace vornik::service
