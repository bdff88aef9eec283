/*
 * Presses single keys on the screens of the real window and checks what the controller, the
 * connections and the service messages show afterwards. KeyTest runs a table of cases: each brings
 * the fixture to a screen, settles the focus, presses one key and runs its check. JourneyTest
 * takes the fixture's list of screens and checks Escape and Tab on each of them. The checks count
 * messages and connections, so an action that runs twice fails just as one that does not run.
 */
#include <set>

#include <QLineEdit>
#include <QPushButton>

#include "support/param_name.h"
#include "core/session/texts.h"
#include "widget_fixture.h"

namespace vornik {
namespace {

// The steps are plain function pointers, so a case can use a named function or a lambda without
// captures. The fixture they work on is passed in.
struct KeyCase {
    std::string name;
    void (*reach)(WidgetTest&);
    // Empty: the focus the screen gives; "-": nothing in the window has the focus.
    std::string focus;
    Qt::Key key;
    void (*check)(WidgetTest&);
    friend void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }
};

class KeyTest : public WidgetTest, public testing::WithParamInterface<KeyCase> {};

TEST_P(KeyTest, ActsOnceOnTheExpectedControl) {
    GetParam().reach(*this);
    if (GetParam().focus == "-") {
        // Dropping the focus leaves the key to the window itself, which shows whether the screen's
        // default action still works.
        if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
    } else if (!GetParam().focus.empty()) {
        QWidget* target = find(GetParam().focus.c_str());
        ASSERT_NE(target, nullptr);
        target->setFocus();
    }
    press(GetParam().key);
    GetParam().check(*this);
}

void typeValidCode(WidgetTest& f) {
    f.toNeedCode();
    // The code is typed with a space, as the placeholder shows it, while submittedOnce expects
    // "123456" to be sent.
    QTest::keyClicks(f.find("codeField"), "123 456");
}

void submittedOnce(WidgetTest& f) {
    // Return in the field could be taken by both the field and the Continue button; that would
    // send two messages.
    EXPECT_EQ(f.count("code"), 1);
    EXPECT_EQ(f.sentCode(), "123456");
}

void allowed(WidgetTest& f) {
    EXPECT_EQ(f.count("bind"), 1);
    EXPECT_EQ(f.count("decline"), 0);
    EXPECT_TRUE(std::holds_alternative<phase::Starting>(f.controller->phase()));
}

void declined(WidgetTest& f) {
    EXPECT_EQ(f.count("decline"), 1);
    EXPECT_EQ(f.count("bind"), 0);
}

void quitOnce(WidgetTest& f) {
    EXPECT_EQ(f.quits, 1);
    // The one connection is the one the session began with, so quitting did not also start a new
    // attempt.
    EXPECT_EQ(f.connector.connections.size(), 1u);
}

void triedAgain(WidgetTest& f) {
    // The first connection stays in the list, so a single retry makes two.
    EXPECT_EQ(f.connector.connections.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<phase::Connecting>(f.controller->phase()));
    EXPECT_EQ(f.quits, 0);
}

void stillActive(WidgetTest& f) {
    EXPECT_EQ(f.count("stop"), 0);
    EXPECT_TRUE(std::holds_alternative<phase::Active>(f.controller->phase()));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTest,
    testing::Values(
        KeyCase{"returnInFieldSubmitsOnce", typeValidCode, "", Qt::Key_Return, submittedOnce},
        KeyCase{"enterInFieldSubmitsOnce", typeValidCode, "", Qt::Key_Enter, submittedOnce},
        KeyCase{"returnOnContinueSubmitsOnce", typeValidCode, "continueButton", Qt::Key_Return,
                submittedOnce},
        KeyCase{"returnWithoutFocusSubmitsOnce", typeValidCode, "-", Qt::Key_Return, submittedOnce},
        KeyCase{"returnOnShortCodeAsksOnce",
                [](WidgetTest& f) {
                    f.toNeedCode();
                    QTest::keyClicks(f.find("codeField"), "12");
                    // Reaching the screen publishes phases of its own. Clearing them leaves only
                    // what the Return key causes.
                    f.published.clear();
                },
                "", Qt::Key_Return,
                [](WidgetTest& f) {
                    // The count is asserted first, because reading the first element of an empty
                    // list would be undefined.
                    ASSERT_EQ(f.published.size(), 1u);
                    EXPECT_EQ(f.published[0],
                              Phase{phase::NeedCode{text::needsSixDigits()}});
                }},
        KeyCase{"returnOnOfferAllows", [](WidgetTest& f) { f.toOffer(); }, "", Qt::Key_Return,
                allowed},
        KeyCase{"returnWithoutFocusOnOfferAllows", [](WidgetTest& f) { f.toOffer(); }, "-",
                Qt::Key_Return, allowed},
        // Moving to "Don't Allow" and pressing Return must never give control away.
        KeyCase{"returnOnFocusedDeclineDeclines", [](WidgetTest& f) { f.toOffer(); },
                "declineButton", Qt::Key_Return, declined},
        KeyCase{"spaceOnFocusedDeclineDeclines", [](WidgetTest& f) { f.toOffer(); },
                "declineButton", Qt::Key_Space, declined},
        KeyCase{"returnOnEndedQuits", [](WidgetTest& f) { f.toEnded(); }, "", Qt::Key_Return,
                quitOnce},
        KeyCase{"returnOnFailedTriesAgain", [](WidgetTest& f) { f.toFailed(); }, "", Qt::Key_Return,
                triedAgain},
        KeyCase{"returnOnFocusedQuitOfFailedQuits", [](WidgetTest& f) { f.toFailed(); },
                "quitButton", Qt::Key_Return, quitOnce},
        KeyCase{"returnOnPermissionDoesNotOpenSettingsUnasked",
                [](WidgetTest& f) { f.toNeedsPermission(); }, "-", Qt::Key_Return,
                [](WidgetTest& f) { EXPECT_EQ(f.permission.settingsOpened, 0); }},
        // The technician's keys reach this window right after "Allow": none may stop control.
        KeyCase{"returnOnActiveDoesNotStop", [](WidgetTest& f) { f.toActive(); }, "",
                Qt::Key_Return, stillActive},
        KeyCase{"enterOnActiveDoesNotStop", [](WidgetTest& f) { f.toActive(); }, "", Qt::Key_Enter,
                stillActive},
        KeyCase{"spaceOnActiveDoesNotStop", [](WidgetTest& f) { f.toActive(); }, "", Qt::Key_Space,
                stillActive},
        KeyCase{"returnWithoutFocusOnActiveDoesNotStop", [](WidgetTest& f) { f.toActive(); }, "-",
                Qt::Key_Return, stillActive},
        KeyCase{"spaceOnStopReachedByTabStops",
                [](WidgetTest& f) {
                    f.toActive();
                    // The active screen starts with the focus off the stop button, so Space stops
                    // control only after a deliberate Tab.
                    f.press(Qt::Key_Tab);
                    ASSERT_EQ(f.focusedName(), "stopButton");
                },
                "", Qt::Key_Space,
                [](WidgetTest& f) {
                    EXPECT_EQ(f.count("stop"), 1);
                    EXPECT_EQ(f.controller->phase(), Phase{phase::Ended{"You stopped control."}});
                }}),
    paramName<KeyCase>);

class JourneyTest : public WidgetTest, public testing::WithParamInterface<Journey> {};

TEST_P(JourneyTest, EscapeDoesNothing) {
    GetParam().reach(*this);
    // The counts are taken once the screen is reached, so the comparison covers the effect of
    // Escape alone. Comparing publications also catches a phase that is published again unchanged.
    const std::size_t publications = published.size();
    const std::size_t messages = sent().size();
    const std::size_t connections = connector.connections.size();
    const Phase before = controller->phase();
    press(Qt::Key_Escape);
    EXPECT_EQ(published.size(), publications);
    EXPECT_EQ(sent().size(), messages);
    EXPECT_EQ(connector.connections.size(), connections);
    EXPECT_EQ(controller->phase(), before);
    EXPECT_EQ(quits, 0);
    EXPECT_EQ(permission.settingsOpened, 0);
    EXPECT_TRUE(window.isVisible());
}

TEST_P(JourneyTest, TabReachesEveryControlAndEachHasAnAccessibleName) {
    GetParam().reach(*this);
    settle();
    std::set<std::string> controls;
    for (QWidget* w : content().findChildren<QWidget*>()) {
        // Buttons and entry fields count as controls. Labels are left out even though some take
        // the focus for screen readers.
        if (!qobject_cast<QAbstractButton*>(w) && !qobject_cast<QLineEdit*>(w)) continue;
        controls.insert(w->objectName().toStdString());
        EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    }
    // The focus starts where the screen puts it; Tab then goes round all the controls.
    EXPECT_EQ(focusedName(), GetParam().focus);
    std::set<std::string> reached;
    // Twice as many presses as controls gives Tab time to come round again: two controls get four
    // presses. A screen without controls gets none, and both sets stay empty.
    for (std::size_t i = 0; i < 2 * controls.size(); ++i) {
        press(Qt::Key_Tab);
        reached.insert(focusedName());
    }
    // Equal sets mean that no control was missed and also that Tab stopped on nothing else, such
    // as a label.
    EXPECT_EQ(reached, controls);
}

INSTANTIATE_TEST_SUITE_P(Phases, JourneyTest, testing::ValuesIn(journeys()), paramName<Journey>);

}  // namespace
}  // namespace vornik
