/*
 * Checks the main window as a whole: its size from phase to phase, its first-show callback, its
 * window type and its closing. The size tests reach a screen either by driving the controller
 * through a journey or by rendering a phase straight into the content view, then measure the
 * window. Labels are checked only after settle(), because those of a replaced screen stay findable
 * until their deferred deletion runs.
 */
#include <QTimer>

#include "support/param_name.h"
#include "widget_fixture.h"

namespace vornik {
namespace {

// Fails when a word-wrapped label is shorter than its text needs at its width.
void expectNoLabelCut(QWidget& content) {
    for (QLabel* label : content.findChildren<QLabel*>()) {
        if (!label->wordWrap() || label->text().isEmpty()) continue;
        EXPECT_GE(label->height(), label->heightForWidth(label->width()))
            << label->objectName().toStdString();
        // QRect::right() is left + width - 1, so in a 440 wide column a label's last pixel may be
        // at most 416.
        EXPECT_LE(label->geometry().right(), content.width() - 24)
            << label->objectName().toStdString();
    }
}

class WindowSizeTest : public WidgetTest, public testing::WithParamInterface<Journey> {};

TEST_P(WindowSizeTest, IsFourHundredFortyWideAndExactlyAsTallAsTheScreen) {
    GetParam().reach(*this);
    settle();
    EXPECT_EQ(window.layout()->sizeConstraint(), QLayout::SetFixedSize);
    EXPECT_EQ(window.width(), 440);
    EXPECT_EQ(window.minimumSize(), window.size());
    EXPECT_EQ(window.maximumSize(), window.size());
    EXPECT_EQ(content().geometry(), window.rect());
    expectNoLabelCut(content());
}

INSTANTIATE_TEST_SUITE_P(Phases, WindowSizeTest, testing::ValuesIn(journeys()), paramName<Journey>);

TEST_F(WidgetTest, WindowGrowsAndShrinksWithTheText) {
    std::string sentence;
    for (int i = 0; i < 12; ++i) sentence += "The session ended for a reason worth reading. ";

    content().render(phase::Ended{"Done."});
    const int shortHeight = window.height();
    content().render(phase::Ended{text::outside(sentence)});
    settle();
    const int longHeight = window.height();
    // The margin of three line heights shows that the text wrapped onto more lines, not just that
    // the height changed slightly.
    EXPECT_GT(longHeight, shortHeight + 3 * window.fontMetrics().height());
    expectNoLabelCut(content());
    EXPECT_EQ(window.width(), 440);

    content().render(phase::Ended{"Done."});
    // Read without settle(), so the window must have shrunk by the time render() returns.
    EXPECT_EQ(window.height(), shortHeight);
}

TEST_F(WidgetTest, HiddenWindowTakesTheNewScreensSizeAtOnce) {
    window.hide();
    content().render(phase::Ended{"Done."});
    const int shortHeight = window.height();
    content().render(phase::Offer{"Ann", "Bo", "123456"});
    EXPECT_GT(window.height(), shortHeight);
    EXPECT_EQ(window.width(), 440);
}

TEST_F(WidgetTest, CallsTheFirstShowCallbackOnce) {
    // SetUp() has already shown the window once.
    EXPECT_EQ(firstShows, 1);
    window.hide();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(firstShows, 1);
}

TEST_F(WidgetTest, IsOnePlainTopLevelWindow) {
    EXPECT_EQ(window.windowTitle(), "Vornik Helper");
    EXPECT_EQ(window.windowType(), Qt::Window);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), 1);
}

TEST_F(WidgetTest, ClosingTheWindowEndsTheEventLoop) {
    // The deadline fails the test instead of hanging it when closing does not quit.
    bool quitByDeadline = false;
    // The zero timer fires once exec() is running; a quit requested before that would have no
    // effect.
    QTimer::singleShot(0, &window, [this] { window.close(); });
    QTimer::singleShot(5000, &window, [&quitByDeadline] {
        quitByDeadline = true;
        QCoreApplication::quit();
    });
    QApplication::exec();
    EXPECT_FALSE(quitByDeadline);
    EXPECT_FALSE(window.isVisible());
}

}  // namespace
}  // namespace vornik
