// The real helper under a private Xvfb, driven through its window with the keyboard, against
// a service scripted here.
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <QTest>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "helper_on_xvfb.h"
#include "support/timeouts.h"
#include "support/held_on_server.h"

#include <X11/keysym.h>

namespace vornik::e2e {
namespace {

using nlohmann::json;

// The two monitors side by side: 1920 + 2560 wide, and as high as the taller one. The strip below
// the left monitor, from 1080 to 1440, belongs to neither.
constexpr int screenWidth = 4480;
constexpr int screenHeight = 1440;
constexpr RootRect leftMonitor{0, 0, 1920, 1080};
constexpr RootRect rightMonitor{1920, 0, 2560, 1440};

test::Monitor monitor(const char* name, RootRect r, bool primary) {
    return {name, r.x, r.y, r.width, r.height, primary};
}

// Wraps an event in the envelope of a technician's input: key("KeyA", true) becomes
// {"type":"input","e":{"t":"key","code":"KeyA","down":true}}.
json input(json event) {
    return {{"type", "input"}, {"e", std::move(event)}};
}

json key(const char* code, bool down) {
    return input({{"t", "key"}, {"code", code}, {"down", down}});
}

// The position is a fraction of the bound monitor, here its middle. The tests expect `b` 0 to
// arrive as X button 1 and `b` 2 as button 3.
json button(const char* direction, int b) {
    return input({{"t", direction}, {"b", b}, {"x", 0.5}, {"y", 0.5}});
}

// Where a fraction of the right monitor lies on the root window.
RootPoint onRightMonitor(double x, double y) {
    // The monitor's own offset is added to the scaled fraction: (0.25, 0.75) gives 1920 + 640 =
    // 2560 across and 0 + 1080 = 1080 down.
    return {rightMonitor.x + static_cast<int>(std::lround(x * rightMonitor.width)),
            rightMonitor.y + static_cast<int>(std::lround(y * rightMonitor.height))};
}

// One pixel of slack on each axis allows for a different rounding of the fraction.
bool near(RootPoint a, RootPoint b) {
    return std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1;
}

// One helper process, with its own service, on the Xvfb the suite shares.
class HelperSession : public ::testing::Test, public HelperOnXvfb {
  protected:
    static void SetUpTestSuite() {
        startServer(screenWidth, screenHeight,
                    {monitor("left", leftMonitor, true), monitor("right", rightMonitor, false)});
    }
    static void TearDownTestSuite() { stopServer(); }

    // Returns after the hello has arrived, so the tests may read the first received message at
    // once.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(startHelper()); }

    void waitForScreenShowing(std::string_view text) {
        ASSERT_TRUE(waitForShown(text)) << "no screen shows \"" << text << "\"" << log();
    }

    // First step of a session. The field keeps the space as typed, while the message sent for it
    // carries "123456", as the first test checks.
    void enterCode() {
        service_.send({{"type", "need-code"}});
        ASSERT_NO_FATAL_FAILURE(waitForScreenShowing("Enter the reference number"));
        ASSERT_NO_FATAL_FAILURE(focusOn(*window_));
        ASSERT_NO_FATAL_FAILURE(typeAndSubmit("123 456", "123 456"));
        ASSERT_TRUE(service_.waitForMessage(ofType("code"))) << log();
    }

    // Second step, from the offer to the helper's "bind". Return gives consent without a move to a
    // button first, but the key goes to whichever window has the focus, so the helper's is focused
    // before it.
    void allow() {
        service_.send({{"type", "offer"},
                       {"techName", "Dana"},
                       {"customer", "Sam Weller"},
                       {"code", "123456"}});
        ASSERT_NO_FATAL_FAILURE(waitForScreenShowing("Dana wants to control this computer"));
        ASSERT_NO_FATAL_FAILURE(focusOn(*window_));
        tapKey(display(), XK_Return);
        ASSERT_TRUE(service_.waitForMessage(ofType("bind"))) << log();
    }

    // Bound to the right monitor, with the test's window covering it and holding the focus.
    void bind() {
        // The size is that of the right monitor and differs from the left one's 1920 by 1080; the
        // tests then expect input to land on the right.
        service_.send({{"type", "bound"}, {"screen", {{"width", 2560}, {"height", 1440}}}});
        ASSERT_NO_FATAL_FAILURE(waitForScreenShowing("Dana is controlling this computer"));
        target_.emplace(display(), rightMonitor);
        ASSERT_NO_FATAL_FAILURE(focusOn(target_->id()));
    }

    // Brings the helper under control; each step needs the screen the one before leads to. An
    // ASSERT inside a step returns from that step alone, so the wrappers are what stops the
    // sequence at the first failure.
    void toActive() {
        ASSERT_NO_FATAL_FAILURE(enterCode());
        ASSERT_NO_FATAL_FAILURE(allow());
        ASSERT_NO_FATAL_FAILURE(bind());
    }

    // Searches the window's whole event list at each poll, so an event from before the call counts
    // as well.
    bool targetSaw(const std::function<bool(const SeenEvent&)>& matches) {
        return QTest::qWaitFor(
            [&] {
                const std::vector<SeenEvent>& seen = target_->events();
                return std::any_of(seen.begin(), seen.end(), matches);
            },
            deadlineMs);
    }

    // A pointer report for where the X server has the pointer now.
    void expectPointerReport(bool visible) {
        // Read once, so the pointer must have come to rest before the call. Positions off the
        // right monitor give fractions outside 0 to 1: (100, 100) gives x = (100 - 1920) / 2560 =
        // -0.711 and y = 100 / 1440 = 0.069.
        const RootPoint at = pointerPosition(display());
        const double x = (at.x - rightMonitor.x) / static_cast<double>(rightMonitor.width);
        const double y = (at.y - rightMonitor.y) / static_cast<double>(rightMonitor.height);
        // ofType() comes first because value() needs an object. The defaults make a report with a
        // missing member fail: !visible differs from what is expected, and -9 is far from any
        // position on this desktop. The tolerance is well below one pixel, which is 1/2560 =
        // 0.0004 across.
        const auto report = service_.waitForMessage([&](const json& m) {
            return ofType("pointer")(m) && m.value("v", !visible) == visible &&
                   std::abs(m.value("x", -9.0) - x) < 1e-6 &&
                   std::abs(m.value("y", -9.0) - y) < 1e-6;
        });
        EXPECT_TRUE(report) << "no pointer report for (" << at.x << ", " << at.y << ")";
    }

    // The technician types a character the layout lacks, which borrows a spare keycode, and
    // holds a modifier, a letter and two buttons.
    void holdInput() {
        // Taken before the character is sent: nothingHeld() later compares with this mapping to
        // see that the borrowed keycode was given back.
        mappingBefore_ = keyboardMapping(display());
        service_.send(input({{"t", "text"}, {"s", "€"}}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return keyboardMapping(display()) != mappingBefore_; },
                                    deadlineMs))
            << "no keycode was lent to the typed character" << log();
        for (const json& message :
             {key("ShiftLeft", true), key("KeyA", true), button("down", 0), button("down", 2)}) {
            service_.send(message);
        }
        const unsigned int shift = keycodeFor(display(), XK_Shift_L);
        const unsigned int a = keycodeFor(display(), XK_a);
        // Waits until all four are down at the same moment. Without this, a later check that
        // nothing is held could pass simply because the input had not arrived yet.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const test::HeldOnServer held = test::heldOnServer(display());
                return held.keyDown(shift) && held.keyDown(a) &&
                       (held.buttons & Button1Mask) != 0 && (held.buttons & Button3Mask) != 0;
            },
            deadlineMs))
            << "the technician's keys and buttons are not held" << log();
    }

    void pressStopControl() {
        // No button has the focus on the active screen, and no key is bound there: Tab
        // reaches Stop control, Space presses it.
        ASSERT_NO_FATAL_FAILURE(focusOn(*window_));
        // Tab starts from the window that has the focus, so the call above must come first.
        tapKey(display(), XK_Tab);
        tapKey(display(), XK_space);
    }

    // Nor is a keycode still lent.
    bool nothingHeld() {
        return QTest::qWaitFor(
            [this] {
                // An empty mapping means holdInput() has not run; then only keys and buttons are
                // checked.
                return !test::heldOnServer(display()).anything() &&
                       (mappingBefore_.empty() || keyboardMapping(display()) == mappingBefore_);
            },
            deadlineMs);
    }

    // Goes before the display connection it was made with, since a derived class's members are
    // destroyed before those of its base.
    std::optional<TargetWindow> target_;
    std::vector<KeySym> mappingBefore_;
};

// Asks the helper itself, so that the expected hello need not repeat a version number. DISPLAY is
// removed, so the answer has to come without an X server. Gives an empty string when the program
// does not end in time; the process object then stops it.
std::string helperVersion() {
    HelperProcess process({VORNIK_HELPER_PATH, "--version"}, {{"DISPLAY", std::nullopt}});
    if (!process.waitForEnd()) return {};
    std::string version = process.standardOutput();
    if (!version.empty() && version.back() == '\n') version.pop_back();
    return version;
}

// Follows one session through its steps and checks the messages at each, then replayed input as
// another window sees it, and last the reports of the local pointer.
TEST_F(HelperSession, OneSessionFromCodeToReplayedInput) {
    EXPECT_EQ(service_.received().front(),
              (json{{"type", "hello"}, {"platform", "linux"}, {"version", helperVersion()}}));
    EXPECT_EQ(service_.path(), "/ws/helper");

    ASSERT_NO_FATAL_FAILURE(enterCode());
    // Guards the index below. Finding the code at index 1 also shows that the helper sent nothing
    // between its hello and the code.
    ASSERT_GE(service_.received().size(), 2U);
    EXPECT_EQ(service_.received()[1], (json{{"type", "code"}, {"code", "123456"}}));

    ASSERT_NO_FATAL_FAILURE(allow());
    EXPECT_EQ(service_.received().back(), (json{{"type", "bind"}}));

    ASSERT_NO_FATAL_FAILURE(bind());
    // (1920 + 1280, 720), that is (3200, 720).
    const RootPoint middle = onRightMonitor(0.5, 0.5);
    service_.send(input({{"t", "move"}, {"x", 0.5}, {"y", 0.5}}));
    // Waiting for the motion event first makes sure the move has happened before the pointer's
    // position is read, here and in the pointer report.
    EXPECT_TRUE(targetSaw([&](const SeenEvent& e) {
        return e.type == MotionNotify && near(e.root, middle);
    })) << log();
    EXPECT_TRUE(near(pointerPosition(display()), middle));
    ASSERT_NO_FATAL_FAILURE(expectPointerReport(true));

    service_.send(button("down", 0));
    service_.send(button("up", 0));
    EXPECT_TRUE(targetSaw([](const SeenEvent& e) { return e.type == ButtonPress; }));
    EXPECT_TRUE(targetSaw([](const SeenEvent& e) { return e.type == ButtonRelease; }));
    service_.send(key("KeyA", true));
    service_.send(key("KeyA", false));
    const unsigned int a = keycodeFor(display(), XK_a);
    // The key's release is the last of the four events sent, so once it is seen the list copied
    // below is complete.
    EXPECT_TRUE(targetSaw([](const SeenEvent& e) { return e.type == KeyRelease; }));

    std::vector<SeenEvent> buttonsAndKeys;
    // How many motion events a move causes is not fixed, so they are left out and the rest can be
    // compared exactly, in order and without extras.
    for (const SeenEvent& e : target_->events()) {
        if (e.type != MotionNotify) buttonsAndKeys.push_back(e);
    }
    const auto summary = [](const std::vector<SeenEvent>& events) {
        std::vector<std::pair<int, unsigned int>> pairs;
        for (const SeenEvent& e : events) pairs.emplace_back(e.type, e.detail);
        return pairs;
    };
    EXPECT_EQ(summary(buttonsAndKeys),
              (std::vector<std::pair<int, unsigned int>>{
                  {ButtonPress, 1}, {ButtonRelease, 1}, {KeyPress, a}, {KeyRelease, a}}));

    // The helper reports the local pointer, also when it leaves the bound monitor.
    struct Move {
        RootPoint to;
        bool visible;
    };
    // The pointer is moved on the X server directly, not by the service. The first place, (2560,
    // 1080), is on the bound monitor and is reported visible; the second, (100, 100), is on the
    // left one and is reported as not visible, with fractions that still tell where it is.
    for (const Move& move : {Move{onRightMonitor(0.25, 0.75), true},
                             Move{{leftMonitor.x + 100, leftMonitor.y + 100}, false}}) {
        SCOPED_TRACE(testing::Message() << "pointer at " << move.to.x << ", " << move.to.y);
        movePointer(display(), move.to);
        expectPointerReport(move.visible);
    }
}

// Declared ahead because Ending holds a function taking the fixture, while the fixture takes
// Ending as its parameter.
class HelperEnding;

// A way the session can end, and what the helper does then besides letting go of everything.
struct Ending {
    // ShowsEndedScreen means the process lives on until Return is pressed on that screen; Exits
    // means status 0 without a key; Killed means death by SIGKILL.
    enum class Afterwards { ShowsEndedScreen, Exits, Killed };

    // Becomes part of the test's name, so it must be unique in its table and made of letters,
    // digits or underscores.
    const char* name;
    // Takes the fixture as its argument, so a pointer to one of HelperEnding's methods can be
    // stored directly.
    std::function<void(HelperEnding&)> end;
    bool sendsStop;
    // Whether the helper closes with a handshake; otherwise the connection just goes.
    bool closes;
    Afterwards afterwards;
    // What the ended screen says.
    const char* sentence = "";
};

// GoogleTest finds this by the type's namespace and prints the name in place of the object's
// bytes.
void PrintTo(const Ending& ending, std::ostream* out) {
    *out << ending.name;
}

// The ways to end are public because the table below takes their addresses from outside the class.
// pressStopControl is protected in HelperSession, hence the using declaration.
class HelperEnding : public HelperSession, public ::testing::WithParamInterface<Ending> {
  public:
    void terminate() { helper_->signal(SIGTERM); }
    // SIGKILL cannot be caught, so this way of ending leaves the helper no chance to let go of
    // anything in a handler of its own.
    void kill() { helper_->signal(SIGKILL); }
    void unbind() { service_.send({{"type", "unbound"}, {"reason", "ended"}}); }
    using HelperSession::pressStopControl;
    // The service's side goes without a handshake, so no close code is recorded and the test waits
    // for the connection to be gone instead.
    void dropConnection() { service_.drop(); }
    void closeWindow() { sendDeleteWindow(display(), *window_); }
};

// Checks in a fixed order: the input is released, the connection ends, the messages are judged,
// and then the process. The first is expected for every way of ending, SIGKILL included.
TEST_P(HelperEnding, LetsGoOfEverything) {
    const Ending& ending = GetParam();
    ASSERT_NO_FATAL_FAILURE(toActive());
    ASSERT_NO_FATAL_FAILURE(holdInput());

    ASSERT_NO_FATAL_FAILURE(ending.end(*this));

    EXPECT_TRUE(nothingHeld()) << "keys or buttons are still held, or a keycode lent" << log();
    if (ending.closes) {
        ASSERT_TRUE(service_.waitForCloseCode()) << "no closing handshake" << log();
        EXPECT_EQ(service_.closeCode(), 1000);
    } else {
        ASSERT_TRUE(service_.waitForGone());
    }
    // hasMessage() does not wait, so this comes after the end of the connection, when no further
    // message can arrive to change the answer.
    EXPECT_EQ(service_.hasMessage(ofType("stop")), ending.sendsStop);
    if (ending.sendsStop) {
        // Nothing may follow the stop.
        EXPECT_EQ(service_.received().back(), (json{{"type", "stop"}}));
    }

    switch (ending.afterwards) {
        case Ending::Afterwards::ShowsEndedScreen:
            // The status is read only when this fails, which is when ended() has just stored one.
            EXPECT_FALSE(helper_->ended()) << describeStatus(*helper_->status()) << log();
            ASSERT_NO_FATAL_FAILURE(waitForScreenShowing(ending.sentence));
            ASSERT_NO_FATAL_FAILURE(focusOn(*window_));
            // Return closes the ended screen, and from there the helper must exit like one that
            // shows no such screen, so the case falls through.
            tapKey(display(), XK_Return);
            [[fallthrough]];
        case Ending::Afterwards::Exits:
            ASSERT_TRUE(helper_->waitForEnd()) << "the helper did not exit" << log();
            EXPECT_TRUE(WIFEXITED(*helper_->status()) && WEXITSTATUS(*helper_->status()) == 0)
                << describeStatus(*helper_->status()) << log();
            break;
        case Ending::Afterwards::Killed:
            ASSERT_TRUE(helper_->waitForEnd());
            EXPECT_TRUE(WIFSIGNALED(*helper_->status()) && WTERMSIG(*helper_->status()) == SIGKILL)
                << describeStatus(*helper_->status());
            break;
    }
}

using Afterwards = Ending::Afterwards;

// After the name and the action, a row says whether a stop is sent, whether the connection closes
// with a handshake, and what follows. Only StopControl expects a stop: the other endings come from
// the service, the window or a signal. The names give tests such as
// EveryWay/HelperEnding.LetsGoOfEverything/StopControl.
INSTANTIATE_TEST_SUITE_P(
    EveryWay, HelperEnding,
    testing::Values(Ending{"ServiceUnbinds", &HelperEnding::unbind, false, true,
                           Afterwards::ShowsEndedScreen, "The Vornik session ended."},
                    Ending{"StopControl", &HelperEnding::pressStopControl, true, true,
                           Afterwards::ShowsEndedScreen, "You stopped control."},
                    Ending{"ServiceDropsConnection", &HelperEnding::dropConnection, false, false,
                           Afterwards::ShowsEndedScreen,
                           "The connection to Vornik was lost, so control stopped."},
                    Ending{"WindowClosed", &HelperEnding::closeWindow, false, true,
                           Afterwards::Exits},
                    Ending{"Sigterm", &HelperEnding::terminate, false, true, Afterwards::Exits},
                    Ending{"Sigkill", &HelperEnding::kill, false, false, Afterwards::Killed}),
    [](const testing::TestParamInfo<Ending>& row) { return std::string(row.param.name); });

// A service message that takes the session out of control without ending it.
struct Leaving {
    const char* name;
    json message;
    // A text of the screen that follows.
    const char* shown;
};

void PrintTo(const Leaving& leaving, std::ostream* out) {
    *out << leaving.name;
}

class HelperLeavingControl : public HelperSession, public ::testing::WithParamInterface<Leaving> {};

// Unlike in HelperEnding, the process must live on. That is checked last, once the next screen is
// showing, so an exit in reaction to the message has had time to appear.
TEST_P(HelperLeavingControl, LetsGoOfEverything) {
    ASSERT_NO_FATAL_FAILURE(toActive());
    ASSERT_NO_FATAL_FAILURE(holdInput());
    service_.send(GetParam().message);
    EXPECT_TRUE(nothingHeld()) << "keys or buttons are still held, or a keycode lent" << log();
    ASSERT_NO_FATAL_FAILURE(waitForScreenShowing(GetParam().shown));
    EXPECT_FALSE(helper_->ended()) << log();
}

// The two errors differ in `retry` alone: with it the helper asks for a number again, without it
// the screen has "Try again". An offer from another technician must ask for consent anew, although
// Dana had been allowed.
INSTANTIATE_TEST_SUITE_P(
    EveryMessage, HelperLeavingControl,
    testing::Values(
        Leaving{"Error", {{"type", "error"}, {"message", "Visit closed."}}, "Try again"},
        Leaving{"ErrorWithRetry",
                {{"type", "error"}, {"message", "Visit closed."}, {"retry", true}},
                "Enter the reference number"},
        Leaving{
            "Offer", {{"type", "offer"}, {"techName", "Cy"}}, "Cy wants to control this computer"},
        Leaving{"NeedCode", {{"type", "need-code"}}, "Enter the reference number"}),
    [](const testing::TestParamInfo<Leaving>& row) { return std::string(row.param.name); });

class ReplayedKeyOnTheHelper : public HelperSession,
                               public ::testing::WithParamInterface<const char*> {};

// Right after Allow the helper's own window has the focus, so the technician's first keys
// reach it; none of them may press a button there.
TEST_P(ReplayedKeyOnTheHelper, DoesNotEndControl) {
    ASSERT_NO_FATAL_FAILURE(toActive());
    // toActive() left the focus on the test's own window; it is moved back so that the replayed
    // keys reach the helper.
    ASSERT_NO_FATAL_FAILURE(focusOn(*window_));
    service_.send(key(GetParam(), true));
    service_.send(key(GetParam(), false));

    // The next key still arrives.
    service_.send(key("KeyB", true));
    const unsigned int b = keycodeFor(display(), XK_b);
    // Read from the server's state, since the focused window is the helper's and the test's window
    // does not get the key. The key stays down until it is seen, as a quick press and release
    // could fall between two polls.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return test::heldOnServer(display()).keyDown(b); }, deadlineMs))
        << log();
    service_.send(key("KeyB", false));
    // A pointer report of a later move, so control still runs: by then the helper has long
    // handled the key.
    service_.send(input({{"t", "move"}, {"x", 0.25}, {"y", 0.25}}));
    // The pointer must be at (2560, 360) before the next call, which reads its position once and
    // expects a report for that place.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return near(pointerPosition(display()), onRightMonitor(0.25, 0.25)); },
        deadlineMs));
    ASSERT_NO_FATAL_FAILURE(expectPointerReport(true));

    EXPECT_FALSE(service_.hasMessage(ofType("stop"))) << log();
    // No character was typed here, so the keyboard mapping is not compared.
    EXPECT_TRUE(nothingHeld());
}

INSTANTIATE_TEST_SUITE_P(EnterAndSpace, ReplayedKeyOnTheHelper,
                         testing::Values("Enter", "NumpadEnter", "Space"),
                         [](const testing::TestParamInfo<const char*>& row) {
                             // The key code doubles as the test's name, which works because it
                             // consists of letters.
                             return std::string(row.param);
                         });

class ServiceAnswersAStop : public HelperSession, public ::testing::WithParamInterface<Leaving> {};

// Whatever the service says in the moment before the stopped connection closes, the screen
// that follows works: its Return quits.
TEST_P(ServiceAnswersAStop, EndsOnAScreenWhoseButtonsWork) {
    // The stop has to arrive before the service speaks, so that its message falls between the stop
    // and the close. The close is awaited next, so the screen is judged after both.
    ASSERT_NO_FATAL_FAILURE(toActive());
    ASSERT_NO_FATAL_FAILURE(pressStopControl());
    ASSERT_TRUE(service_.waitForMessage(ofType("stop"))) << log();
    service_.send(GetParam().message);
    ASSERT_TRUE(service_.waitForCloseCode()) << log();
    EXPECT_EQ(service_.closeCode(), 1000);
    ASSERT_NO_FATAL_FAILURE(waitForScreenShowing(GetParam().shown));
    ASSERT_NO_FATAL_FAILURE(focusOn(*window_));
    tapKey(display(), XK_Return);
    ASSERT_TRUE(helper_->waitForEnd()) << "the screen after the stop does not quit" << log();
    EXPECT_TRUE(WIFEXITED(*helper_->status()) && WEXITSTATUS(*helper_->status()) == 0)
        << describeStatus(*helper_->status()) << log();
}

// HelperLeavingControl sends the same messages during control and expects a different screen for
// each. After a stop the user's own choice must win, so all rows expect the same sentence.
INSTANTIATE_TEST_SUITE_P(
    WithinTheDelay, ServiceAnswersAStop,
    testing::Values(
        Leaving{"Offer", {{"type", "offer"}, {"techName", "Cy"}}, "You stopped control."},
        Leaving{"Error", {{"type", "error"}, {"message", "Visit closed."}}, "You stopped control."},
        Leaving{"ErrorWithRetry",
                {{"type", "error"}, {"message", "Visit closed."}, {"retry", true}},
                "You stopped control."}),
    [](const testing::TestParamInfo<Leaving>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace vornik::e2e
