#include <memory>
#include <string>
#include <vector>

#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QTextLayout>
#include <QTranslator>

#include "support/param_name.h"
#include "ui/translations.h"
#include "widget_fixture.h"

namespace vornik {
namespace {

// Every shipped language, English (the texts' own) and the pseudo-language, whose texts are
// 40 % longer than English.
const std::vector<std::string> languages = {"en", "de", "fr", "es", "pt_BR", "pl", "ar", "pseudo"};

// The screens with each text they can show: every phase, and the lines that come and go.
std::vector<Journey> screens() {
    std::vector<Journey> all = journeys();
    all.push_back({"needCodeError",
                   [](WidgetTest& t) {
                       t.toNeedCode();
                       t.controller->submitCode("12");
                   },
                   "codeField"});
    all.push_back({"desktopDialog",
                   [](WidgetTest& t) {
                       t.permission.settings = false;
                       t.toNeedsPermission();
                   },
                   "title"});
    all.push_back({"inputBlocked",
                   [](WidgetTest& t) {
                       t.permission.blocked = InputBlock::ElevatedWindow;
                       t.toActive();
                       t.serviceSends(R"({"type": "input", "e": {"t": "move", "x": 0.5, "y": 0.5}})");
                   },
                   "blocked"});
    all.push_back({"techStopped",
                   [](WidgetTest& t) {
                       t.toActive();
                       t.serviceSends(R"({"type": "unbound", "reason": "tech-stopped"})");
                   },
                   "message"});
    return all;
}

struct Case {
    std::string language;
    Journey screen;
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.language << "_" << c.screen.name; }
};

std::vector<Case> cases() {
    std::vector<Case> all;
    for (const std::string& language : languages) {
        for (const Journey& screen : screens()) all.push_back({language, screen});
    }
    return all;
}

// A translation in effect for one test; English needs none.
std::unique_ptr<QTranslator> install(const std::string& language) {
    if (language == "en") return installTranslation(QLocale(QLocale::English));
    auto translation = installTranslation(QString::fromStdString(language));
    EXPECT_NE(translation, nullptr) << language;
    return translation;
}

// The width the longest unbreakable run of `text` needs: wrapping cannot shorten it.
int longestWord(const QString& text, const QFontMetrics& metrics) {
    int widest = 0;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        widest = std::max(widest, metrics.horizontalAdvance(word));
    return widest;
}

// A label is cut when it is shorter than its text at its width, when one of its words is wider
// than the label, or when it reaches past the column.
void expectLabelFits(const QLabel& label, const QWidget& content) {
    const std::string name = label.objectName().toStdString();
    const QString shown = label.textFormat() == Qt::RichText
                              ? QString::fromStdString(WidgetTest::shownText(label))
                              : label.text();
    const int width = label.contentsRect().width();
    if (label.wordWrap()) {
        EXPECT_GE(label.height(), label.heightForWidth(label.width())) << name;
        EXPECT_LE(longestWord(shown, label.fontMetrics()), width) << name;
    } else if (label.textFormat() != Qt::RichText) {
        EXPECT_LE(label.fontMetrics().horizontalAdvance(shown), width) << name;
    }
    const QRect inContent(label.mapTo(&content, QPoint(0, 0)), label.size());
    EXPECT_TRUE(content.rect().contains(inContent)) << name;
}

// A button is cut when its text and margins need more than it has.
void expectButtonFits(const QPushButton& button, const QWidget& content) {
    const std::string name = button.objectName().toStdString();
    EXPECT_GE(button.width(), button.sizeHint().width()) << name;
    EXPECT_LE(button.fontMetrics().horizontalAdvance(button.text()), button.contentsRect().width())
        << name;
    const QRect inContent(button.mapTo(&content, QPoint(0, 0)), button.size());
    EXPECT_TRUE(content.rect().contains(inContent)) << name;
}

class LanguageTest : public WidgetTest, public testing::WithParamInterface<Case> {
  public:
    LanguageTest() : translation(install(GetParam().language)) {}
    ~LanguageTest() override {
        translation.reset();
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }

    std::unique_ptr<QTranslator> translation;
};

TEST_P(LanguageTest, EveryTextFitsAndTheWindowFollowsIt) {
    GetParam().screen.reach(*this);
    settle();
    EXPECT_EQ(window.width(), 440);
    // The window is exactly as tall as its column needs at its width.
    EXPECT_EQ(window.height(), window.sizeHint().height());
    EXPECT_EQ(window.minimumSize(), window.size());
    EXPECT_EQ(window.maximumSize(), window.size());
    EXPECT_EQ(focusedName(), GetParam().screen.focus);
    int labels = 0;
    for (const QLabel* label : content().findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty()) continue;
        expectLabelFits(*label, content());
        ++labels;
    }
    EXPECT_GT(labels, 0);
    for (const QPushButton* button : content().findChildren<QPushButton*>()) {
        if (button->isVisible()) expectButtonFits(*button, content());
    }
}

std::string caseName(const testing::TestParamInfo<Case>& info) {
    return info.param.language + "_" + info.param.screen.name;
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageTest, testing::ValuesIn(cases()), caseName);

class ArabicTest : public WidgetTest {
  public:
    std::unique_ptr<QTranslator> translation = installTranslation(QStringLiteral("ar"));
    ~ArabicTest() override {
        translation.reset();
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }
};

TEST_F(ArabicTest, MirrorsTheWindowAndItsRows) {
    ASSERT_NE(translation, nullptr);
    toOffer();
    settle();
    EXPECT_EQ(window.layoutDirection(), Qt::RightToLeft);
    auto* allow = find<QPushButton>("allowButton");
    auto* decline = find<QPushButton>("declineButton");
    ASSERT_NE(allow, nullptr);
    ASSERT_NE(decline, nullptr);
    EXPECT_EQ(allow->text().toStdString(), "السماح");
    // The first button of the row is the rightmost, at the column's right edge.
    EXPECT_GT(allow->x(), decline->x());
    EXPECT_GT(allow->mapTo(&content(), QPoint(allow->width(), 0)).x(), content().width() / 2);
    press(Qt::Key_Return);
    EXPECT_EQ(count("bind"), 1);
    EXPECT_EQ(count("decline"), 0);
}

// A count is written in the locale's digits, and its plural form is the language's own.
TEST_F(ArabicTest, WritesTheCountInTheLocalesDigits) {
    ASSERT_NE(translation, nullptr);
    const QLocale previous;
    const QLocale egypt(QLocale::Arabic, QLocale::Egypt);
    QLocale::setDefault(egypt);
    toNeedCode();
    controller->submitCode("12");
    auto* error = find<QLabel>("error");
    QLocale::setDefault(previous);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->text(), QStringLiteral("الرقم المرجعي يتكوّن من %1 أرقام.").arg(egypt.toString(6)));
    EXPECT_FALSE(error->text().contains(QLatin1Char('6')));
}

// Where the character at `index` of a label's text is drawn, from the left, as the label lays
// it out.
qreal drawnAt(const QLabel& label, int index) {
    QTextLayout layout(label.text(), label.font());
    QTextOption option;
    option.setTextDirection(label.layoutDirection());
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(label.contentsRect().width());
    }
    layout.endLayout();
    const QTextLine line = layout.lineForTextPosition(index);
    return line.cursorToX(index);
}

TEST_F(ArabicTest, ReadsTheReferenceNumberLeftToRightInGroupsOfThree) {
    ASSERT_NE(translation, nullptr);
    toOffer();
    auto* explanation = find<QLabel>("explanation");
    ASSERT_NE(explanation, nullptr);
    const QString text = explanation->text();
    const qsizetype first = text.indexOf(QLatin1Char('1'));
    const qsizetype second = text.indexOf(QLatin1Char('4'));
    ASSERT_GE(first, 0);
    ASSERT_EQ(text.mid(first, 3) + text.mid(second, 3), QStringLiteral("123456"));
    EXPECT_LT(drawnAt(*explanation, static_cast<int>(first)),
              drawnAt(*explanation, static_cast<int>(second)));

    controller->start();
    serviceSends(R"({"type": "need-code"})");
    auto* field = find<QLineEdit>("codeField");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->layoutDirection(), Qt::LeftToRight);
}

}  // namespace
}  // namespace vornik
