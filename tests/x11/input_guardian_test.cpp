/*
 * Checks that input left held on an X server is let go when its InputGuardian is destroyed. The
 * first test needs no server: it passes changes through their byte form into a GuardedInput and
 * compares the sets it keeps. The others point DISPLAY at a new Xvfb server, start a guardian, and
 * then press or map through a wrapper that is given both the real XTest calls and the guardian's
 * descriptor. Resetting the guardian plays the helper's exit, after which the server's state is
 * read over the test's own connection.
 */
#include <cstdlib>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "adapters/x11/guardian_reporting_xtest_requests.h"
#include "core/input/guarded_input.h"
#include "adapters/x11/input_guardian.h"
#include "adapters/x11/x11_connection.h"
#include "adapters/x11/xlib_xtest_requests.h"
#include "support/held_on_server.h"
#include "support/xvfb_server.h"

// Last: Xlib's macros clash with other headers.
#include <X11/Xlib.h>

namespace vornik {
namespace {

TEST(GuardedInput, FollowsPressesAndReleases) {
    struct Row {
        HeldChange change;
        std::set<std::uint16_t> keys;
        std::set<std::uint16_t> buttons;
        std::set<std::uint16_t> lentKeycodes;
    };
    // The rows build on one another, since one GuardedInput takes them all. Releasing button 3,
    // which was never pressed, changes nothing, and keycode 38 can be held and lent at once
    // because the two are kept in separate sets.
    const Row rows[] = {
        {{HeldChange::Kind::Key, true, 50}, {50}, {}, {}},
        {{HeldChange::Kind::Key, true, 38}, {38, 50}, {}, {}},
        {{HeldChange::Kind::Button, true, 8}, {38, 50}, {8}, {}},
        {{HeldChange::Kind::Key, false, 50}, {38}, {8}, {}},
        {{HeldChange::Kind::Button, false, 3}, {38}, {8}, {}},
        {{HeldChange::Kind::Button, false, 8}, {38}, {}, {}},
        {{HeldChange::Kind::LentKeycode, true, 38}, {38}, {}, {38}},
        {{HeldChange::Kind::LentKeycode, false, 38}, {38}, {}, {}},
    };
    GuardedInput held;
    for (const Row& row : rows) {
        const auto bytes = row.change.encode();
        const auto decoded = HeldChange::decode(bytes.data());
        ASSERT_TRUE(decoded.has_value());
        held.apply(*decoded);
        EXPECT_EQ(held.keys, row.keys);
        EXPECT_EQ(held.buttons, row.buttons);
        EXPECT_EQ(held.lentKeycodes, row.lentKeycodes);
    }
    // Bytes that are no valid change must give an empty result, not a change that would then be
    // applied.
    const std::uint8_t garbage[][4] = {{'X', 1, 0, 0}, {'K', 2, 0, 0}};
    for (const auto& bytes : garbage) EXPECT_FALSE(HeldChange::decode(bytes).has_value());
}

class InputGuardianTest : public ::testing::Test {
  protected:
    void SetUp() override {
        server_ = std::make_unique<test::XvfbServer>(1280, 800);
        ::setenv("DISPLAY", server_->displayName().c_str(), 1);
        // A null name makes Xlib read DISPLAY, and InputGuardian::start() is given no name either,
        // so the variable has to be set before both.
        connection_ = X11Connection::open(nullptr);
        ASSERT_NE(connection_, nullptr);
    }

    bool anythingHeld() {
        XSync(connection_->display(), False);
        return test::heldOnServer(connection_->display()).anything();
    }

    std::unique_ptr<test::XvfbServer> server_;
    std::unique_ptr<X11Connection> connection_;
};

// The helper goes away with a key and buttons still down: its end of the channel closes.
TEST_F(InputGuardianTest, ReleasesWhatTheHelperLeftHeld) {
    std::unique_ptr<InputGuardian> guardian = InputGuardian::start();
    ASSERT_NE(guardian, nullptr);
    XlibXTestRequests real(*connection_);
    GuardianReportingXTestRequests calls(real, guardian->fd());
    calls.fakeKey(50, true);  // left shift
    calls.fakeKey(38, true);  // a
    calls.fakeKey(38, false);
    calls.fakeButton(1, true);
    calls.fakeButton(3, true);
    calls.flush();
    // Without this, a press that never reached the server would look like a successful release.
    ASSERT_TRUE(anythingHeld());

    guardian.reset();
    EXPECT_FALSE(anythingHeld());
}

// Both press and release were reported, so nothing is left for the guardian to undo, and its exit
// must not leave a button down.
TEST_F(InputGuardianTest, PressesNothingOfItsOwn) {
    std::unique_ptr<InputGuardian> guardian = InputGuardian::start();
    ASSERT_NE(guardian, nullptr);
    XlibXTestRequests real(*connection_);
    GuardianReportingXTestRequests calls(real, guardian->fd());
    calls.fakeButton(1, true);
    calls.fakeButton(1, false);
    calls.flush();
    guardian.reset();
    EXPECT_FALSE(anythingHeld());
}

// Keycodes lent to typed characters keep their keysyms on the server after the helper is gone.
TEST_F(InputGuardianTest, GivesBackTheKeycodesTheHelperLent) {
    std::unique_ptr<InputGuardian> guardian = InputGuardian::start();
    ASSERT_NE(guardian, nullptr);
    XlibXTestRequests real(*connection_);
    GuardianReportingXTestRequests calls(real, guardian->fd());
    const std::vector<unsigned int> spare = real.keycodesWithoutKeysyms();
    ASSERT_GE(spare.size(), 2U);
    const KeycodeKeysym lent[] = {{spare[0], 0x20ac}, {spare[1], 0xe4}};  // € and ä
    calls.mapKeycodes(lent);
    // Keysym 0 gives a keycode back. Only spare[0] is still lent when the guardian goes, so it has
    // one keycode to clear.
    const KeycodeKeysym givenBack[] = {{spare[1], 0}};
    calls.mapKeycodes(givenBack);
    calls.flush();
    XSync(connection_->display(), False);
    // Shows that a keycode really was taken, so that the equality after the reset means something.
    ASSERT_NE(real.keycodesWithoutKeysyms(), spare);

    guardian.reset();
    EXPECT_EQ(real.keycodesWithoutKeysyms(), spare);
}

}  // namespace
}  // namespace vornik
