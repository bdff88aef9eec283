#include "app/screens.h"

#include <optional>
#include <string>
#include <utility>
#include <variant>

#include <QFont>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QString>

#include "app/format_code.h"

namespace vornik {

namespace {

constexpr double title3Scale = 1.25;
constexpr int rowSpacing = 10;
constexpr int largeButtonHeight = 32;
constexpr int largeButtonWidth = 96;
constexpr int codeFieldWidth = 140;
constexpr int indicatorSize = 10;

enum class Tone { Primary, Secondary, Alert };
enum class Weight { Regular, Headline };
enum class ButtonSize { Regular, Large };

QFont title3Font(QFont font) {
    if (font.pointSizeF() > 0) {
        font.setPointSizeF(font.pointSizeF() * title3Scale);
    } else {
        font.setPixelSize(static_cast<int>(font.pixelSize() * title3Scale));
    }
    return font;
}

QFont boldFont(QFont font) {
    font.setBold(true);
    return font;
}

constexpr QColor lightThemeRed(196, 0, 0);
constexpr QColor darkThemeRed(255, 105, 97);

// Red that stays readable on the palette's window colour, light or dark.
QColor alertRed(const QPalette& palette) {
    return palette.color(QPalette::Window).lightness() < 128 ? darkThemeRed : lightThemeRed;
}

QColor toneColor(const QPalette& palette, Tone tone) {
    switch (tone) {
        case Tone::Primary:
            return palette.color(QPalette::WindowText);
        case Tone::Secondary:
            return palette.color(QPalette::PlaceholderText);
        case Tone::Alert:
            return alertRed(palette);
    }
    return palette.color(QPalette::WindowText);
}

void setTextColor(QWidget& widget, const QColor& color) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, color);
    widget.setPalette(palette);
}

QString fromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

// Every text may hold outside values, so none is ever read as markup.
QLabel* makeLabel(QWidget& parent, const char* name, const QString& text, Tone tone,
                  Weight weight = Weight::Regular) {
    auto* label = new QLabel(&parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    if (weight == Weight::Headline) label->setFont(boldFont(label->font()));
    if (tone != Tone::Primary) setTextColor(*label, toneColor(label->palette(), tone));
    return label;
}

QPushButton* makeButton(QWidget& parent, const char* name, const QString& text, ButtonSize size,
                        std::function<void()> action) {
    auto* button = new QPushButton(text, &parent);
    button->setObjectName(name);
    button->setAccessibleName(text);
    if (size == ButtonSize::Large) {
        button->setMinimumHeight(largeButtonHeight);
        button->setMinimumWidth(largeButtonWidth);
    }
    QObject::connect(button, &QPushButton::clicked, button,
                     [action = std::move(action)] { action(); });
    return button;
}

QProgressBar* makeSpinner(QWidget& parent, const QString& status) {
    auto* spinner = new QProgressBar(&parent);
    spinner->setObjectName("spinner");
    spinner->setAccessibleName(status);
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(48, 12);
    return spinner;
}

// A row of the column; the caller adds its widgets.
struct Row {
    QWidget* widget;
    QHBoxLayout* layout;
};

Row makeRow(QWidget& parent, const char* name, std::optional<int> spacing = std::nullopt) {
    auto* widget = new QWidget(&parent);
    widget->setObjectName(name);
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    if (spacing) layout->setSpacing(*spacing);
    return {widget, layout};
}

QWidget* statusRow(QWidget& parent, const QString& status) {
    const Row row = makeRow(parent, "progressRow", rowSpacing);
    row.layout->addWidget(makeSpinner(*row.widget, status));
    row.layout->addWidget(makeLabel(*row.widget, "message", status, Tone::Primary), 1);
    return row.widget;
}

Screen connectingScreen(QWidget& parent) {
    return {{statusRow(parent, QStringLiteral("Connecting to Vornik…"))}};
}

Screen needCodeScreen(const phase::NeedCode& p, QWidget& parent, const ScreenContext& context) {
    Screen screen;
    screen.items.push_back(makeLabel(parent, "title", QStringLiteral("Enter the reference number"),
                                     Tone::Primary, Weight::Headline));
    screen.items.push_back(makeLabel(
        parent, "explanation", QStringLiteral("You'll find it on the Vornik page in your browser."),
        Tone::Secondary));

    const Row row = makeRow(parent, "entryRow");
    auto* field = new QLineEdit(row.widget);
    field->setObjectName("codeField");
    field->setAccessibleName(QStringLiteral("Reference number"));
    field->setPlaceholderText(QStringLiteral("123 456"));
    field->setFont(title3Font(QFontDatabase::systemFont(QFontDatabase::FixedFont)));
    field->setFixedWidth(codeFieldWidth);
    field->setText(fromUtf8(context.code));
    QObject::connect(field, &QLineEdit::textChanged, field,
                     [&code = context.code](const QString& text) { code = text.toStdString(); });
    // Return reaches the field's submit through the default button, so it submits once.
    auto submit = [&controller = context.controller, &code = context.code] {
        const std::string typed = code;
        controller.submitCode(typed);
    };
    QPushButton* next = makeButton(*row.widget, "continueButton", QStringLiteral("Continue"),
                                   ButtonSize::Regular, submit);
    row.layout->addWidget(field);
    row.layout->addWidget(next);
    row.layout->addStretch();
    screen.items.push_back(row.widget);

    if (p.error) {
        screen.items.push_back(makeLabel(parent, "error", fromUtf8(*p.error), Tone::Alert));
    }
    screen.defaultButton = next;
    screen.firstControl = field;
    return screen;
}

Screen offerScreen(const phase::Offer& p, QWidget& parent, const ScreenContext& context) {
    Screen screen;
    screen.items.push_back(makeLabel(parent, "title",
                                     fromUtf8(p.tech + " wants to control this Mac"), Tone::Primary,
                                     Weight::Headline));
    screen.items.push_back(makeLabel(
        parent, "explanation",
        fromUtf8(p.tech +
                 " will be able to move your mouse and type on this Mac until you stop it. "
                 "Session for " +
                 p.customer + ", reference number " + formatCode(p.code) + "."),
        Tone::Secondary));

    const Row row = makeRow(parent, "answerRow");
    QPushButton* allow =
        makeButton(*row.widget, "allowButton", QStringLiteral("Allow"), ButtonSize::Large,
                   [&controller = context.controller] { controller.allow(); });
    QPushButton* decline =
        makeButton(*row.widget, "declineButton", QStringLiteral("Don't Allow"), ButtonSize::Large,
                   [&controller = context.controller] { controller.decline(); });
    row.layout->addWidget(allow);
    row.layout->addWidget(decline);
    row.layout->addStretch();
    screen.items.push_back(row.widget);
    screen.defaultButton = allow;
    screen.firstControl = allow;
    return screen;
}

Screen needsPermissionScreen(QWidget& parent, const ScreenContext& context) {
    Screen screen;
    screen.items.push_back(makeLabel(parent, "title", QStringLiteral("One more step"),
                                     Tone::Primary, Weight::Headline));
    // The only rich text: a fixed literal with no outside value in it.
    QLabel* steps = makeLabel(parent, "explanation", {}, Tone::Primary);
    steps->setTextFormat(Qt::RichText);
    steps->setText(QStringLiteral(
        "macOS needs your permission. In <b>System Settings › Privacy &amp; Security › "
        "Accessibility</b>, turn on <b>Vornik Helper</b>. This window continues by itself once "
        "it's on."));
    screen.items.push_back(steps);

    const Row row = makeRow(parent, "waitRow", rowSpacing);
    const QString waiting = QStringLiteral("Waiting…");
    QPushButton* settings = makeButton(
        *row.widget, "settingsButton", QStringLiteral("Open System Settings"), ButtonSize::Large,
        [&controller = context.controller] { controller.openAccessibilitySettings(); });
    row.layout->addWidget(settings);
    row.layout->addWidget(makeSpinner(*row.widget, waiting));
    row.layout->addWidget(makeLabel(*row.widget, "waiting", waiting, Tone::Secondary), 1);
    screen.items.push_back(row.widget);
    screen.firstControl = settings;
    return screen;
}

Screen startingScreen(QWidget& parent) {
    return {{statusRow(parent, QStringLiteral("Starting…"))}};
}

Screen activeScreen(const phase::Active& p, QWidget& parent, const ScreenContext& context) {
    Screen screen;
    const Row row = makeRow(parent, "titleRow", rowSpacing);
    auto* indicator = new QFrame(row.widget);
    indicator->setObjectName("indicator");
    indicator->setFixedSize(indicatorSize, indicatorSize);
    indicator->setStyleSheet(QStringLiteral("background-color: %1; border-radius: %2px;")
                                 .arg(alertRed(parent.palette()).name())
                                 .arg(indicatorSize / 2));
    row.layout->addWidget(indicator);
    row.layout->addWidget(
        makeLabel(*row.widget, "title", fromUtf8(p.tech + " is controlling this Mac"),
                  Tone::Primary, Weight::Headline),
        1);
    screen.items.push_back(row.widget);

    std::string explanation = "Click Stop control, or close this window, to stop at any time.";
    if (!p.note.empty()) explanation += " Controlling the " + p.note + ".";
    screen.items.push_back(
        makeLabel(parent, "explanation", fromUtf8(explanation), Tone::Secondary));

    QPushButton* stop =
        makeButton(parent, "stopButton", QStringLiteral("Stop control"), ButtonSize::Large,
                   [&controller = context.controller] { controller.stop(); });
    // The darker red on either theme, so the white text stays readable.
    const QColor fill = lightThemeRed;
    stop->setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; color: white; border: 2px solid %1;"
                       " border-radius: 6px; padding: 4px 16px; }"
                       "QPushButton:pressed { background-color: %2; border-color: %2; }"
                       "QPushButton:focus { border-color: palette(highlight); }")
            .arg(fill.name(), fill.darker(130).name()));
    screen.items.push_back(stop);
    screen.firstControl = stop;
    return screen;
}

QPushButton* quitButton(QWidget& parent, const ScreenContext& context) {
    return makeButton(parent, "quitButton", QStringLiteral("Quit"), ButtonSize::Regular,
                      [&quit = context.quit] { quit(); });
}

Screen endedScreen(const phase::Ended& p, QWidget& parent, const ScreenContext& context) {
    Screen screen;
    screen.items.push_back(makeLabel(parent, "message", fromUtf8(p.text), Tone::Primary));
    QPushButton* quit = quitButton(parent, context);
    screen.items.push_back(quit);
    screen.defaultButton = quit;
    screen.firstControl = quit;
    return screen;
}

Screen failedScreen(const phase::Failed& p, QWidget& parent, const ScreenContext& context) {
    Screen screen;
    screen.items.push_back(makeLabel(parent, "message", fromUtf8(p.text), Tone::Alert));
    const Row row = makeRow(parent, "buttonRow");
    QPushButton* again =
        makeButton(*row.widget, "tryAgainButton", QStringLiteral("Try again"), ButtonSize::Regular,
                   [&controller = context.controller] { controller.start(); });
    row.layout->addWidget(again);
    row.layout->addWidget(quitButton(*row.widget, context));
    row.layout->addStretch();
    screen.items.push_back(row.widget);
    screen.defaultButton = again;
    screen.firstControl = again;
    return screen;
}

}  // namespace

QWidget* buildHeader(QWidget& parent) {
    auto* header = new QWidget(&parent);
    header->setObjectName("header");
    header->setAccessibleName(QStringLiteral("Vornik Helper"));
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const QFont regular = title3Font(parent.font());
    const QFont bold = boldFont(regular);
    const QPalette& palette = parent.palette();
    struct Part {
        const char* text;
        const QFont& font;
        QColor color;
    };
    const Part parts[] = {
        {"Vor", bold, palette.color(QPalette::WindowText)},
        {"ni", bold, palette.color(QPalette::Highlight)},
        {"k", bold, palette.color(QPalette::WindowText)},
        {" Helper", regular, palette.color(QPalette::PlaceholderText)},
    };
    for (const Part& part : parts) {
        auto* label = new QLabel(header);
        label->setTextFormat(Qt::PlainText);
        label->setText(QString::fromUtf8(part.text));
        label->setFont(part.font);
        setTextColor(*label, part.color);
        layout->addWidget(label);
    }
    layout->addStretch();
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
