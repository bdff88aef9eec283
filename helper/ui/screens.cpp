#include "ui/screens.h"

#include <string>
#include <string_view>
#include <variant>

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QString>

#include "ui/format_code.h"
#include "ui/translated.h"
#include "ui/widget_kit.h"
#include "core/session/texts.h"

namespace vornik {

namespace {

constexpr int rowSpacing = 10;
constexpr int codeFieldWidth = 140;
constexpr int indicatorSize = 10;

QString shown(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The reference number in groups of three, read left to right also inside a right-to-left
// sentence: there the space between the groups takes the sentence's direction and the groups
// swap places, unless a left-to-right mark on each side holds them in one left-to-right run.
std::string shownCode(const std::string& code, const QWidget& parent) {
    const std::string grouped = formatCode(code);
    if (!parent.isRightToLeft()) return grouped;
    return "\u200E" + grouped + "\u200E";  // left-to-right marks
}

Screen statusScreen(QWidget& parent, const QString& status) {
    const Row row = makeRow(parent, "progressRow", rowSpacing);
    QLabel* message = makeLabel(*row.widget, "message", status, Tone::Primary);
    row.layout->addWidget(makeSpinner(*row.widget));
    row.layout->addWidget(message, 1);
    return {{{row.widget}}, nullptr, message};
}

Screen connectingScreen(QWidget& parent) {
    return statusScreen(parent, translated(text::connecting));
}

Screen needCodeScreen(const phase::NeedCode& p, QWidget& parent, const ScreenContext& context) {
    Screen screen;
    screen.items.push_back(
        makeLabel(parent, "title", translated(text::enterCode), Tone::Primary, Weight::Headline));
    screen.items.push_back(
        makeLabel(parent, "explanation", translated(text::whereTheCodeIs), Tone::Secondary));

    const Row row = makeRow(parent, "entryRow");
    auto* field = new QLineEdit(row.widget);
    field->setObjectName("codeField");
    field->setAccessibleName(translated(text::codeFieldName));
    field->setPlaceholderText(shown(text::codePlaceholder));
    field->setFont(title3Font(QFontDatabase::systemFont(QFontDatabase::FixedFont)));
    field->setFixedWidth(codeFieldWidth);
    // Digits are typed and read left to right in every language.
    field->setLayoutDirection(Qt::LeftToRight);
    field->setText(fromUtf8(context.code));
    QObject::connect(field, &QLineEdit::textChanged, field,
                     [&code = context.code](const QString& text) { code = text.toStdString(); });
    // Return reaches the field's submit through the default button, so it submits once.
    auto submit = [&controller = context.controller, &code = context.code] {
        const std::string typed = code;
        controller.submitCode(typed);
    };
    QPushButton* next = makeButton(*row.widget, "continueButton", translated(text::continueButton),
                                   ButtonSize::Regular, submit);
    row.layout->addWidget(field);
    row.layout->addWidget(next);
    row.layout->addStretch();
    screen.items.push_back(row.widget);

    if (p.error) {
        screen.items.push_back(makeLabel(parent, "error", translated(*p.error), Tone::Alert));
        // The field takes the focus, so a screen reader reads the error with it.
        field->setAccessibleDescription(translated(*p.error));
    }
    screen.defaultButton = next;
    screen.focus = field;
    return screen;
}

Screen offerScreen(const phase::Offer& p, QWidget& parent, const ScreenContext& context) {
    Screen screen;
    QLabel* title = makeLabel(parent, "title", translated(text::wantsToControl(p.tech)),
                              Tone::Primary, Weight::Headline);
    screen.items.push_back(title);
    screen.items.push_back(makeLabel(
        parent, "explanation",
        translated(text::offerExplanation(p.tech, p.customer, shownCode(p.code, parent))), Tone::Secondary));

    const Row row = makeRow(parent, "answerRow");
    QPushButton* allow =
        makeButton(*row.widget, "allowButton", translated(text::allowButton), ButtonSize::Large,
                   [&controller = context.controller] { controller.allow(); });
    QPushButton* decline =
        makeButton(*row.widget, "declineButton", translated(text::dontAllowButton), ButtonSize::Large,
                   [&controller = context.controller] { controller.decline(); });
    row.layout->addWidget(allow);
    row.layout->addWidget(decline);
    row.layout->addStretch();
    screen.items.push_back(row.widget);
    screen.defaultButton = allow;
    screen.focus = title;
    return screen;
}

Screen needsPermissionScreen(QWidget& parent, const ScreenContext& context) {
    Screen screen;
    QLabel* title =
        makeLabel(parent, "title", translated(text::oneMoreStep), Tone::Primary, Weight::Headline);
    screen.items.push_back(title);
    const bool hasSettings = context.controller.permissionHasSettings();
    QLabel* steps = makeLabel(parent, "explanation", {}, Tone::Primary);
    if (hasSettings) {
        // The only rich text: a fixed literal with no outside value in it.
        steps->setTextFormat(Qt::RichText);
        steps->setText(translated(text::accessibilitySettingsSteps));
    } else {
        steps->setTextFormat(Qt::PlainText);
        steps->setText(translated(text::desktopDialogSteps));
    }
    screen.items.push_back(steps);

    const Row row = makeRow(parent, "waitRow", rowSpacing);
    const QString waiting = translated(text::waiting);
    // Where the desktop's own dialog asks, there are no settings to open.
    if (hasSettings) {
        QPushButton* settings = makeButton(
            *row.widget, "settingsButton", translated(text::openSystemSettings), ButtonSize::Large,
            [&controller = context.controller] { controller.openAccessibilitySettings(); });
        row.layout->addWidget(settings);
    }
    row.layout->addWidget(makeSpinner(*row.widget));
    row.layout->addWidget(makeLabel(*row.widget, "waiting", waiting, Tone::Secondary), 1);
    screen.items.push_back(row.widget);
    screen.focus = title;
    return screen;
}

Screen startingScreen(QWidget& parent) {
    return statusScreen(parent, translated(text::starting));
}

Screen activeScreen(const phase::Active& p, QWidget& parent, const ScreenContext& context) {
    Screen screen;
    const Row row = makeRow(parent, "titleRow", rowSpacing);
    // A plain widget, which a screen reader passes over: the title says it all.
    auto* indicator = new QWidget(row.widget);
    indicator->setObjectName("indicator");
    indicator->setAttribute(Qt::WA_StyledBackground);
    indicator->setFixedSize(indicatorSize, indicatorSize);
    indicator->setStyleSheet(QStringLiteral("background-color: %1; border-radius: %2px;")
                                 .arg(alertRed(parent.palette()).name())
                                 .arg(indicatorSize / 2));
    row.layout->addWidget(indicator);
    QLabel* title = makeLabel(*row.widget, "title", translated(text::isControlling(p.tech)),
                              Tone::Primary, Weight::Headline);
    row.layout->addWidget(title, 1);
    screen.items.push_back(row.widget);

    screen.items.push_back(makeLabel(parent, "explanation",
                                     translated(text::activeExplanation(p.note)), Tone::Secondary));
    // The screen is drawn anew when this line comes or goes; with the focus, a screen reader
    // reads it as it comes.
    QLabel* blocked = nullptr;
    if (!p.blocked.empty()) {
        blocked = makeLabel(parent, "blocked", translated(p.blocked), Tone::Alert);
        screen.items.push_back(blocked);
    }

    QPushButton* stop =
        makeButton(parent, "stopButton", translated(text::stopControlButton), ButtonSize::Large,
                   [&controller = context.controller] { controller.stop(); });
    // The darker red on either theme, so the white text stays readable.
    const QColor fill = lightThemeRed;
    stop->setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; color: white; border: 2px solid "
                       "%1;"
                       " border-radius: 6px; padding: 4px 16px; }"
                       "QPushButton:pressed { background-color: %2; border-color: %2; }"
                       "QPushButton:focus { border-color: palette(highlight); }")
            .arg(fill.name(), fill.darker(130).name()));
    screen.items.push_back({stop, Qt::AlignLeading});
    // The technician's keys arrive where the focus is, and right after "Allow" that
    // is this window: no button may have it, and no key is bound here.
    screen.focus = blocked ? blocked : title;
    return screen;
}

QPushButton* quitButton(QWidget& parent, const ScreenContext& context) {
    return makeButton(parent, "quitButton", translated(text::quitButton), ButtonSize::Regular,
                      [&quit = context.quit] { quit(); });
}

Screen endedScreen(const phase::Ended& p, QWidget& parent, const ScreenContext& context) {
    Screen screen;
    QLabel* message = makeLabel(parent, "message", translated(p.text), Tone::Primary);
    screen.items.push_back(message);
    QPushButton* quit = quitButton(parent, context);
    screen.items.push_back({quit, Qt::AlignLeading});
    screen.defaultButton = quit;
    screen.focus = message;
    return screen;
}

Screen failedScreen(const phase::Failed& p, QWidget& parent, const ScreenContext& context) {
    Screen screen;
    QLabel* message = makeLabel(parent, "message", translated(p.text), Tone::Alert);
    screen.items.push_back(message);
    const Row row = makeRow(parent, "buttonRow");
    QPushButton* again =
        makeButton(*row.widget, "tryAgainButton", translated(text::tryAgainButton), ButtonSize::Regular,
                   [&controller = context.controller] { controller.start(); });
    row.layout->addWidget(again);
    row.layout->addWidget(quitButton(*row.widget, context));
    row.layout->addStretch();
    screen.items.push_back(row.widget);
    screen.defaultButton = again;
    screen.focus = message;
    return screen;
}

}  // namespace

QWidget* buildHeader(QWidget& parent) {
    // One label, so that a screen reader reads the product's name as one name, not in
    // parts.
    auto* header = new QLabel(&parent);
    header->setObjectName("header");
    header->setAccessibleName(shown(text::productName));
    header->setFont(title3Font(parent.font()));
    const QPalette& palette = parent.palette();
    // The only other rich text: a fixed literal with no outside value in it.
    header->setTextFormat(Qt::RichText);
    // The name is Latin, so a right-to-left window says its direction for it to mirror.
    header->setText(
        QStringLiteral("<div dir=\"%4\"><span style=\"color: %1\"><b>Vor<span style=\"color: "
                       "%2\">ni</span>k</b></span><span style=\"color: %3\"> Helper</span></div>")
            .arg(palette.color(QPalette::WindowText).name(QColor::HexArgb),
                 palette.color(QPalette::Highlight).name(QColor::HexArgb),
                 palette.color(QPalette::PlaceholderText).name(QColor::HexArgb),
                 parent.isRightToLeft() ? QStringLiteral("rtl") : QStringLiteral("ltr")));
    return header;
}

Screen buildScreen(const Phase& phase, QWidget& parent, const ScreenContext& context) {
    struct Builder {
        QWidget& parent;
        const ScreenContext& context;
        Screen operator()(const phase::Connecting&) const { return connectingScreen(parent); }
        Screen operator()(const phase::NeedCode& p) const {
            return needCodeScreen(p, parent, context);
        }
        Screen operator()(const phase::Offer& p) const { return offerScreen(p, parent, context); }
        Screen operator()(const phase::NeedsPermission&) const {
            return needsPermissionScreen(parent, context);
        }
        Screen operator()(const phase::Starting&) const { return startingScreen(parent); }
        Screen operator()(const phase::Active& p) const { return activeScreen(p, parent, context); }
        Screen operator()(const phase::Ended& p) const { return endedScreen(p, parent, context); }
        Screen operator()(const phase::Failed& p) const { return failedScreen(p, parent, context); }
    };
    return std::visit(Builder{parent, context}, phase);
}

}  // namespace vornik
