/*
 * Builds the labels, buttons, progress bars and rows, with the fonts and colours they use. Each
 * make function creates its widget as a child of the given parent, so the parent deletes it and
 * callers hold plain pointers. A tone's colour is worked out once, from the palette the label has
 * when it is made.
 */
#include "ui/widget_kit.h"

#include <utility>

#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

namespace vornik {

namespace {

constexpr double title3Scale = 1.25;
constexpr int largeButtonHeight = 32;
constexpr int largeButtonWidth = 96;
constexpr QColor darkThemeRed(255, 105, 97);

QColor toneColor(const QPalette& palette, Tone tone) {
    switch (tone) {
        case Tone::Primary:
            return palette.color(QPalette::WindowText);
        case Tone::Secondary:
            return palette.color(QPalette::PlaceholderText);
        case Tone::Alert:
            return alertRed(palette);
    }
    // Reached only for a value outside the enumerators, since every case above returns.
    return palette.color(QPalette::WindowText);
}

// Works on a copy of the palette and replaces only WindowText, so the other roles stay as they
// were.
void setTextColor(QWidget& widget, const QColor& color) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, color);
    widget.setPalette(palette);
}

}  // namespace

QFont title3Font(QFont font) {
    // A font sized in pixels reports a point size of -1, so the unit that is set gets scaled. 13
    // pixels become 16, as the cast drops the fraction of 16.25.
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

QColor alertRed(const QPalette& palette) {
    // Lightness runs from 0 to 255; a window colour below 128 counts as dark and gets the lighter
    // red.
    return palette.color(QPalette::Window).lightness() < 128 ? darkThemeRed : lightThemeRed;
}

QString fromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

QLabel* makeLabel(QWidget& parent, const char* name, const QString& text, Tone tone,
                  Weight weight) {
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
    // The button is also the connection's context, so the stored action goes away with it. The
    // action must not be empty: calling an empty std::function throws.
    QObject::connect(button, &QPushButton::clicked, button,
                     [action = std::move(action)] { action(); });
    return button;
}

QProgressBar* makeSpinner(QWidget& parent) {
    auto* spinner = new QProgressBar(&parent);
    spinner->setObjectName("spinner");
    // A range of 0 to 0 makes QProgressBar show a busy indicator instead of progress.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(48, 12);
    return spinner;
}

Row makeRow(QWidget& parent, const char* name, std::optional<int> spacing) {
    auto* widget = new QWidget(&parent);
    widget->setObjectName(name);
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    // Without a value the layout keeps its default spacing; 0 is a value and closes the gaps.
    if (spacing) layout->setSpacing(*spacing);
    return {widget, layout};
}

}  // namespace vornik
