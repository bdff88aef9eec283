/*
 * Renders phases into the content widget and compares the widgets, texts, text formats, spacing
 * and focus that result with what a person should meet. The parameterised tests hand a phase
 * straight to content().render, and describe flattens the resulting widgets into strings so that a
 * whole column can be compared at once. Later tests drive the controller through fixture steps
 * such as toNeedCode and serviceSends, then read the screen those lead to. Widgets are found by
 * object name, and a change of phase can take them away, so a test looks a widget up again after
 * the change instead of keeping its pointer.
 */
#include <set>

#include <QBoxLayout>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextFragment>

#include "support/param_name.h"
#include "core/session/texts.h"
#include "widget_fixture.h"

namespace vornik {
namespace {

// The build's words for the person's computer.
const std::string computer(text::thisComputer());

// A widget as "name=text" and a row as "name[children]"; the header by its name alone.
std::string describe(QWidget& widget) {
    // The name comes first and stands alone when there is no text to add, so a spinner or an entry
    // field is still listed. What is typed in a field does not appear in the result.
    std::string text = widget.objectName().toStdString();
    // The header's text is rich and has a test of its own, so the column lists need just its name.
    if (text == "header") return text;
    std::string shown;
    // shownText gives the text as read: the permission sentence is rich text, yet its expected
    // string holds no tags.
    if (auto* label = qobject_cast<QLabel*>(&widget)) shown = WidgetTest::shownText(*label);
    if (auto* button = qobject_cast<QAbstractButton*>(&widget)) {
        shown = button->text().toStdString();
    }
    // An empty text adds no equals sign. That is how the case with an empty error expects a bare
    // "error", while a missing label would leave no entry.
    if (!shown.empty()) text += "=" + shown;
    // A layout is what makes a widget a row. Its children go through describe too, so a row
    // holding a spinner and the message "Starting…" becomes "progressRow[spinner,
    // message=Starting…]".
    if (QLayout* layout = widget.layout()) {
        std::string children;
        for (int i = 0; i < layout->count(); ++i) {
            // widget() is null for spacers and nested layouts. Skipping them keeps stretches out
            // of the expected strings and avoids dereferencing null.
            QWidget* child = layout->itemAt(i)->widget();
            if (!child) continue;
            children += (children.empty() ? "" : ", ") + describe(*child);
        }
        text += "[" + children + "]";
    }
    return text;
}

// One phase and the column it must give. The column leaves out the header, which the test puts in
// front. PrintTo makes the test framework print the case name in its messages instead of the raw
// bytes of the struct.
struct ScreenCase {
    std::string name;
    Phase phase;
    std::vector<std::string> column;
    friend void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }
};

class ScreenTest : public WidgetTest, public testing::WithParamInterface<ScreenCase> {};

TEST_P(ScreenTest, ShowsExactlyItsChildrenInOrder) {
    content().render(GetParam().phase);
    std::vector<std::string> shown;
    for (QWidget* item : column()) shown.push_back(describe(*item));
    std::vector<std::string> expected = {"header"};
    expected.insert(expected.end(), GetParam().column.begin(), GetParam().column.end());
    // Comparing whole vectors fails on an extra or missing widget and on a wrong order, as well as
    // on a wrong text.
    EXPECT_EQ(shown, expected);
}

TEST_P(ScreenTest, ShowsEveryTextAsPlainTextButTheFixedPermissionSentence) {
    content().render(GetParam().phase);
    settle();
    // findChildren searches the whole tree, so labels inside rows such as waitRow are checked
    // along with those directly in the column.
    for (QLabel* label : content().findChildren<QLabel*>()) {
        // NeedsPermission is built without values, so its rich sentence has no outside text to
        // interpret. The exemption covers that one label: "waiting" on the same screen must still
        // be plain.
        const bool fixedRichText =
            label->objectName() == "header" ||
            (std::holds_alternative<phase::NeedsPermission>(GetParam().phase) &&
             label->objectName() == "explanation");
        // A Qt label left at its default format guesses whether its text is markup, so a name like
        // "<b>Ann</b>" would be drawn bold. The test therefore demands an explicit format even
        // where the text looks harmless.
        EXPECT_EQ(label->textFormat(), fixedRichText ? Qt::RichText : Qt::PlainText)
            << label->objectName().toStdString() << ": " << label->text().toStdString();
    }
}

TEST_P(ScreenTest, LaysTheColumnOutSixteenApartInsideTwentyFourPixelMargins) {
    content().render(GetParam().phase);
    settle();
    // The cast gives null when the layout is missing or is not a vertical box, and the assertion
    // then ends the test before the layout is used.
    auto* layout = qobject_cast<QVBoxLayout*>(content().layout());
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->spacing(), 16);
    EXPECT_EQ(layout->contentsMargins(), QMargins(24, 24, 24, 24));
    // Spinner and status rows are tight; the button rows keep the style's spacing.
    for (const char* tight : {"progressRow", "waitRow", "titleRow"}) {
        // Which of these rows exist depends on the phase, so an absent one is passed over. Whether
        // a row has to be there is settled by the column comparison.
        if (QWidget* row = find(tight)) {
            EXPECT_EQ(row->layout()->spacing(), 10) << tight;
        }
    }
}

// A NeedCode without a value has no error label, while one holding an empty string keeps an empty
// label. The three offers show that grouping applies to exactly six characters: "123456" becomes
// "123 456", but "12345" and "1234567" stay whole. The computer's name is spliced in because its
// wording depends on the build.
INSTANTIATE_TEST_SUITE_P(
    Phases, ScreenTest,
    testing::Values(
        ScreenCase{"connecting",
                   phase::Connecting{},
                   {"progressRow[spinner, message=Connecting to Vornik…]"}},
        ScreenCase{"needCodeWithoutError",
                   phase::NeedCode{},
                   {"title=Enter the reference number",
                    "explanation=You'll find it on the Vornik page in your browser.",
                    "entryRow[codeField, continueButton=Continue]"}},
        ScreenCase{"needCodeWithEmptyError",
                   phase::NeedCode{""},
                   {"title=Enter the reference number",
                    "explanation=You'll find it on the Vornik page in your browser.",
                    "entryRow[codeField, continueButton=Continue]", "error"}},
        ScreenCase{"needCodeWithError",
                   phase::NeedCode{text::outside("That reference number is not in use.")},
                   {"title=Enter the reference number",
                    "explanation=You'll find it on the Vornik page in your browser.",
                    "entryRow[codeField, continueButton=Continue]",
                    "error=That reference number is not in use."}},
        ScreenCase{"offer",
                   phase::Offer{"Ann", "Bo", "123456"},
                   {"title=Ann wants to control " + computer,
                    "explanation=Ann will be able to move your mouse and type on " + computer +
                        " until "
                        "you stop it. Session for Bo, reference number 123 456.",
                    "answerRow[allowButton=Allow, declineButton=Don't Allow]"}},
        ScreenCase{"offerWithFiveCharacterCode",
                   phase::Offer{"Ann", "Bo", "12345"},
                   {"title=Ann wants to control " + computer,
                    "explanation=Ann will be able to move your mouse and type on " + computer +
                        " until "
                        "you stop it. Session for Bo, reference number 12345.",
                    "answerRow[allowButton=Allow, declineButton=Don't Allow]"}},
        ScreenCase{"offerWithSevenCharacterCode",
                   phase::Offer{"Ann", "Bo", "1234567"},
                   {"title=Ann wants to control " + computer,
                    "explanation=Ann will be able to move your mouse and type on " + computer +
                        " until "
                        "you stop it. Session for Bo, reference number 1234567.",
                    "answerRow[allowButton=Allow, declineButton=Don't Allow]"}},
        ScreenCase{"needsPermission",
                   phase::NeedsPermission{},
                   {"title=One more step",
                    "explanation=macOS needs your permission. In System Settings › Privacy & "
                    "Security › Accessibility, turn on Vornik Helper. This window continues by "
                    "itself once it's on.",
                    "waitRow[settingsButton=Open System Settings, spinner, waiting=Waiting…]"}},
        ScreenCase{"starting", phase::Starting{}, {"progressRow[spinner, message=Starting…]"}},
        ScreenCase{"activeWithoutNote",
                   phase::Active{"Ann", "", ""},
                   {"titleRow[indicator, title=Ann is controlling " + computer + "]",
                    "explanation=Click Stop control, or close this window, to stop at any time.",
                    "stopButton=Stop control"}},
        ScreenCase{"activeWithNote",
                   phase::Active{"Ann", "left display", ""},
                   {"titleRow[indicator, title=Ann is controlling " + computer + "]",
                    "explanation=Click Stop control, or close this window, to stop at any time. "
                    "Controlling the left display.",
                    "stopButton=Stop control"}},
        ScreenCase{
            "activeWhileInputIsBlocked",
            phase::Active{"Ann", "", "Windows doesn't let Ann control programs."},
            {"titleRow[indicator, title=Ann is controlling " + computer + "]",
             "explanation=Click Stop control, or close this window, to stop at any time.",
             "blocked=Windows doesn't let Ann control programs.", "stopButton=Stop control"}},
        ScreenCase{"ended",
                   phase::Ended{"You stopped control."},
                   {"message=You stopped control.", "quitButton=Quit"}},
        ScreenCase{"failed",
                   phase::Failed{"Can't reach Vornik."},
                   {"message=Can't reach Vornik.",
                    "buttonRow[tryAgainButton=Try again, quitButton=Quit]"}}),
    paramName<ScreenCase>);

// label is the object name of the widget to look in, and literal is the piece of text that must be
// found there unchanged.
struct MarkupCase {
    std::string name;
    Phase phase;
    const char* label;
    std::string literal;
    friend void PrintTo(const MarkupCase& c, std::ostream* os) { *os << c.name; }
};

class MarkupTest : public WidgetTest, public testing::WithParamInterface<MarkupCase> {};

TEST_P(MarkupTest, ShowsOutsideValuesLiterally) {
    content().render(GetParam().phase);
    auto* label = find<QLabel>(GetParam().label);
    ASSERT_NE(label, nullptr);
    // text() returns the string the label was given. Escaping would have turned "<b>" into
    // "&lt;b&gt;" and this search would fail; the plain format checked next is what makes the
    // label draw the characters as they stand.
    EXPECT_NE(label->text().toStdString().find(GetParam().literal), std::string::npos)
        << label->text().toStdString();
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
}

// The cases put markup into the names, the note, the code, the error and the closing messages in
// turn. The code "<u>1</u>" is eight characters long, so the grouping of six-character codes does
// not split it.
INSTANTIATE_TEST_SUITE_P(
    Values, MarkupTest,
    testing::Values(
        MarkupCase{"offerTitle", phase::Offer{"<b>Ann</b>", "Bo", "1"}, "title", "<b>Ann</b>"},
        MarkupCase{"offerTech", phase::Offer{"<b>Ann</b>", "Bo", "1"}, "explanation", "<b>Ann</b>"},
        MarkupCase{"offerCustomer", phase::Offer{"Ann", "<img src=x>", "1"}, "explanation",
                   "<img src=x>"},
        MarkupCase{"offerCode", phase::Offer{"Ann", "Bo", "<u>1</u>"}, "explanation", "<u>1</u>"},
        MarkupCase{"needCodeError", phase::NeedCode{text::outside("<i>x</i>")}, "error", "<i>x</i>"},
        MarkupCase{"activeTech", phase::Active{"<b>Ann</b>", "", ""}, "title", "<b>Ann</b>"},
        MarkupCase{"activeNote", phase::Active{"Ann", "<i>x</i>", ""}, "explanation", "<i>x</i>"},
        MarkupCase{
            "activeBlockedTech",
            phase::Active{"Ann", "", text::inputBlocked(InputBlock::ElevatedWindow, "<b>A</b>")},
            "blocked", "<b>A</b>"},
        MarkupCase{"ended", phase::Ended{"<i>x</i>"}, "message", "<i>x</i>"},
        MarkupCase{"failed", phase::Failed{text::outside("<a href=x>y</a>")}, "message", "<a href=x>y</a>"}),
    paramName<MarkupCase>);

TEST_F(WidgetTest, HeaderReadsAsOneNameInTheLargerSize) {
    auto* header = find<QLabel>("header");
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->accessibleName(), "Vornik Helper");
    // With no child widgets the header is a single element, so its one accessible name covers the
    // whole title.
    EXPECT_TRUE(header->findChildren<QWidget*>().isEmpty());
    // The size is relative to the content's own font: 12 points there means 15 here. The tolerance
    // allows for rounding of fractional sizes.
    EXPECT_NEAR(header->font().pointSizeF(), content().font().pointSizeF() * 1.25, 0.01);
    QTextDocument document;
    // Parsing the markup into a document lets the test compare what is displayed, so the tags may
    // be written differently as long as the result is the same.
    document.setHtml(header->text());
    EXPECT_EQ(document.toPlainText(), "Vornik Helper");
    // "Vornik" in bold with its middle in the accent colour, " Helper" regular and dimmed.
    struct Run {
        std::string text;
        bool bold;
        QColor colour;
        // The defaulted comparison covers text, weight and colour, and lets two vectors of runs be
        // compared directly.
        bool operator==(const Run&) const = default;
    };
    std::vector<Run> runs;
    // A fragment is a stretch of text with one character format, so each change of weight or
    // colour starts a new run. Reading the first block is enough, since a second one would have
    // put a line break into the plain text checked above.
    for (auto it = document.begin().begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        runs.push_back({fragment.text().toStdString(),
                        fragment.charFormat().fontWeight() >= QFont::Bold,
                        fragment.charFormat().foreground().color()});
    }
    // The expected colours come from the content's palette, so the test holds under a light or a
    // dark theme.
    const QPalette& palette = content().palette();
    const QColor primary = palette.color(QPalette::WindowText);
    EXPECT_EQ(runs,
              (std::vector<Run>{{"Vor", true, primary},
                                {"ni", true, palette.color(QPalette::Highlight)},
                                {"k", true, primary},
                                {" Helper", false, palette.color(QPalette::PlaceholderText)}}));
}

TEST_F(WidgetTest, WhereTheDesktopAsksItselfThePermissionScreenSaysWhatToDoThereAndHasNoButton) {
    // This must be set before render, because the screen's text and buttons are chosen while it is
    // drawn.
    permission.settings = false;
    content().render(phase::NeedsPermission{});
    auto* label = find<QLabel>("explanation");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text().toStdString(), text::desktopDialogSteps);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(find<QPushButton>("settingsButton"), nullptr);
    EXPECT_NE(find<QLabel>("waiting"), nullptr);
    // Checking the labels one by one catches wording for the other system anywhere on the screen,
    // beyond the explanation compared above.
    for (QLabel* shown : content().findChildren<QLabel*>()) {
        EXPECT_FALSE(shown->text().contains(QStringLiteral("macOS")) ||
                     shown->text().contains(QStringLiteral("System Settings")))
            << shown->text().toStdString();
    }
}

// While the system drops the technician's input the active screen says why, and a screen reader
// reads it as it comes; once input goes through again, or control ends, the line is gone.
TEST_F(WidgetTest, ActiveScreenTellsOfDroppedInputOnlyWhileItIsDropped) {
    toActive();
    // Each change of permission.blocked is followed by a move, so that an input from the
    // technician meets the new state before the screen is read.
    const auto move = [this] {
        serviceSends(R"({"type": "input", "e": {"t": "move", "x": 0.5, "y": 0.5}})");
        settle();
    };
    permission.blocked = InputBlock::ElevatedWindow;
    move();
    auto* line = find<QLabel>("blocked");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text().toStdString(),
              text::english(text::inputBlocked(InputBlock::ElevatedWindow, "Ann")));
    // Focus moves to the line itself, which is what makes a screen reader speak it. When the line
    // goes, focus must land on the title and not on the stop button.
    EXPECT_EQ(focusedName(), "blocked");
    EXPECT_NE(find("stopButton"), nullptr);
    permission.blocked.reset();
    move();
    EXPECT_EQ(find("blocked"), nullptr);
    EXPECT_EQ(focusedName(), "title");
    // Input is blocked again so that control ends while the line is showing. The ended screen must
    // not carry it over.
    permission.blocked = InputBlock::ElevatedWindow;
    move();
    find<QPushButton>("stopButton")->click();
    EXPECT_EQ(find("blocked"), nullptr);
    EXPECT_NE(find("quitButton"), nullptr);
}

TEST_F(WidgetTest, PermissionSentenceBoldsThePathAndTheAppName) {
    content().render(phase::NeedsPermission{});
    auto* label = find<QLabel>("explanation");
    ASSERT_NE(label, nullptr);
    QTextDocument document;
    document.setHtml(label->text());
    std::vector<std::string> boldRuns;
    // Runs are gathered from each block in turn, so the result does not depend on how many
    // paragraphs the sentence takes.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().fontWeight() >= QFont::Bold) {
                boldRuns.push_back(fragment.text().toStdString());
            }
        }
    }
    // The path must be one run with its separators included. Bolding the three names separately
    // would give more entries and fail.
    EXPECT_EQ(boldRuns,
              (std::vector<std::string>{"System Settings › Privacy & Security › Accessibility",
                                        "Vornik Helper"}));
}

TEST_F(WidgetTest, ReferenceFieldIsAFixedWidthMonospacedEntry) {
    toNeedCode();
    auto* field = find<QLineEdit>("codeField");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->placeholderText(), "123 456");
    EXPECT_EQ(field->accessibleName(), "Reference number");
    // Equal minimum and maximum widths keep the layout from stretching or shrinking the field.
    EXPECT_EQ(field->minimumWidth(), 140);
    EXPECT_EQ(field->maximumWidth(), 140);
    // What the field asks for; which family the machine's fonts then give is theirs.
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    EXPECT_EQ(field->font().family(), fixed.family());
    EXPECT_EQ(field->font().styleHint(), fixed.styleHint());
    EXPECT_TRUE(field->isEnabled());
}

TEST_F(WidgetTest, AnErrorIsReadWithTheFieldThatHasTheFocus) {
    toNeedCode();
    EXPECT_TRUE(find<QLineEdit>("codeField")->accessibleDescription().isEmpty());
    // Two digits are too few, so the controller answers with an error on the same screen. The
    // field is looked up afresh afterwards because the screen has been drawn again.
    controller->submitCode("12");
    auto* field = find<QLineEdit>("codeField");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(focusedName(), "codeField");
    // The error is attached to the field as its description. Focus can thus stay where the person
    // types and the error is still read out.
    EXPECT_EQ(field->accessibleDescription().toStdString(), "The reference number has 6 digits.");
}

// The permission screen is left out: its text belongs to each desktop's own permission step.
TEST_F(WidgetTest, NamesTheComputerTheWayThisBuildsSystemDoes) {
#ifdef __APPLE__
    // The skip returns from the test here, so on macOS the loop below is compiled but not run.
    GTEST_SKIP() << "the macOS build says \"this Mac\"";
#endif
    // NeedCode is given an error and Active a note, so those optional texts are searched as well.
    const Phase phases[] = {
        phase::Connecting{},
        phase::NeedCode{text::needsSixDigits()},
        phase::Offer{"Ann", "Bo", "123456"},
        phase::Starting{},
        phase::Active{"Ann", "main display", ""},
        phase::Ended{text::reasonText("tech-stopped", "Ann")},
        phase::Ended{text::connectionLost},
        phase::Failed{text::cantReach},
    };
    for (const Phase& phase : phases) {
        content().render(phase);
        settle();
        for (QWidget* w : content().findChildren<QWidget*>()) {
            QString shown;
            if (auto* label = qobject_cast<QLabel*>(w)) {
                shown = QString::fromStdString(shownText(*label));
            }
            if (auto* button = qobject_cast<QAbstractButton*>(w)) shown = button->text();
            // The search is case-sensitive: it finds "Mac" but would not find "macOS". A widget
            // that is neither label nor button leaves the string empty and passes.
            EXPECT_FALSE(shown.contains(QStringLiteral("Mac"))) << shown.toStdString();
        }
    }
}

TEST_F(WidgetTest, TypedCodeSurvivesAChangeOfScreen) {
    toNeedCode();
    EXPECT_EQ(focusedName(), "codeField");
    // The keys go to whichever widget has the focus, which the check just before has shown to be
    // the field.
    QTest::keyClicks(QApplication::focusWidget(), "12 34");
    serviceSends(R"({"type": "offer", "techName": "Ann", "customer": "Bo", "code": "123456"})");
    // The field is gone at this point, so the text found later must have been kept somewhere other
    // than in the widget.
    ASSERT_EQ(find("codeField"), nullptr);
    serviceSends(R"({"type": "need-code"})");
    auto* field = find<QLineEdit>("codeField");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), "12 34");
    EXPECT_EQ(focusedName(), "codeField");
}

TEST_F(WidgetTest, RepublishedPhaseRedrawsWithTheTypedCodeAndFocus) {
    toNeedCode();
    QTest::keyClicks(QApplication::focusWidget(), "12");
    controller->submitCode("12");
    // The second submission leads to the same error as the first, so the screen is asked to show a
    // phase equal to the one it has.
    controller->submitCode("12");
    auto* field = find<QLineEdit>("codeField");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), "12");
    EXPECT_EQ(focusedName(), "codeField");
    // A count of one shows that redrawing replaced the old field and did not leave it beside a new
    // one.
    EXPECT_EQ(content().findChildren<QLineEdit*>().size(), 1);
    EXPECT_NE(find("error"), nullptr);
}

TEST_F(WidgetTest, ButtonsActOnTheController) {
    // Without the grant, "Allow" leads to the permission screen first; with it, control would go
    // straight to Starting.
    permission.granted = false;
    toOffer();
    find<QPushButton>("allowButton")->click();
    settle();
    EXPECT_TRUE(std::holds_alternative<phase::NeedsPermission>(controller->phase()));
    find<QPushButton>("settingsButton")->click();
    EXPECT_EQ(permission.settingsOpened, 1);
    permission.granted = true;
    // Granting alone is not announced to the controller. Moving the test clock on by a second
    // gives it the chance to notice.
    scheduler.advance(1.0);
    EXPECT_TRUE(std::holds_alternative<phase::Starting>(controller->phase()));
    // The service's "bound" message takes the session from Starting to Active, the screen that has
    // the stop button.
    serviceSends(R"({"type": "bound", "screen": {"width": 1920, "height": 1080}})");
    find<QPushButton>("stopButton")->click();
    EXPECT_EQ(sentTypes().back(), "stop");
    find<QPushButton>("quitButton")->click();
    EXPECT_EQ(quits, 1);
}

}  // namespace
}  // namespace vornik
