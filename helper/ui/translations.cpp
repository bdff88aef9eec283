/*
 * Loads a Qt translation from the program's resources, by locale or by file name, then hands it
 * with the load result to one helper that installs it and sets the layout direction. The returned
 * pointer owns the translator, and destroying a QTranslator removes it from the application.
 */
#include "ui/translations.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace vornik {

namespace {

// The translations are built into the program, so they are where it is.
const QString directory = QStringLiteral(":/i18n");
const QString prefix = QStringLiteral("vornik_");

std::unique_ptr<QTranslator> installed(std::unique_ptr<QTranslator> translator, bool loaded) {
    // After a failed load the caller gets null and the direction below is left to right.
    if (!loaded) translator.reset();
    if (translator) QCoreApplication::installTranslator(translator.get());
    // Taken from the translation that was found, not from the locale asked for.
    const Qt::LayoutDirection direction =
        translator ? QLocale(translator->language()).textDirection() : Qt::LeftToRight;
    QGuiApplication::setLayoutDirection(direction);
    return translator;
}

}  // namespace

std::unique_ptr<QTranslator> installTranslation(const QLocale& locale) {
    auto translator = std::make_unique<QTranslator>();
    const bool loaded = translator->load(locale, QStringLiteral("vornik"), QStringLiteral("_"),
                                         directory);
    return installed(std::move(translator), loaded);
}

std::unique_ptr<QTranslator> installTranslation(const QString& name) {
    auto translator = std::make_unique<QTranslator>();
    // The name "de" loads vornik_de.
    const bool loaded = translator->load(prefix + name, directory);
    return installed(std::move(translator), loaded);
}

}  // namespace vornik
