#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QColor>
#include <QFont>
#include <QString>

class QHBoxLayout;
class QLabel;
class QPalette;
class QProgressBar;
class QPushButton;
class QWidget;

namespace vornik {

// The few kinds of widget the screens are made of, in the window's own styles.

enum class Tone { Primary, Secondary, Alert };
enum class Weight { Regular, Headline };
enum class ButtonSize { Regular, Large };

// The larger text size of titles and the header.
QFont title3Font(QFont font);
QFont boldFont(QFont font);

// The darker red, readable under white text on either theme.
inline constexpr QColor lightThemeRed(196, 0, 0);
// Red that stays readable on the palette's window colour, light or dark.
QColor alertRed(const QPalette& palette);

QString fromUtf8(const std::string& text);

// A wrapping label that shows its text as plain text: texts may hold outside values, so none
// is ever read as markup.
QLabel* makeLabel(QWidget& parent, const char* name, const QString& text, Tone tone,
                  Weight weight = Weight::Regular);
// A button named by its text for screen readers.
QPushButton* makeButton(QWidget& parent, const char* name, const QString& text, ButtonSize size,
                        std::function<void()> action);
// An indeterminate progress bar; the text beside it names what it waits for, so it has no name
// of its own that a screen reader would read twice.
QProgressBar* makeSpinner(QWidget& parent);

// A row of the column; the caller adds its widgets.
struct Row {
    QWidget* widget;
    QHBoxLayout* layout;
};

Row makeRow(QWidget& parent, const char* name, std::optional<int> spacing = std::nullopt);

}  // namespace vornik
