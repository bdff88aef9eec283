#pragma once

#include <memory>

#include <QLocale>
#include <QString>
#include <QTranslator>

namespace vornik {

// Installs the translation of the first of the locale's languages that the helper ships, and
// lays the window out in that language's direction. Without one the texts stay English, their
// own language, left to right. The translation is in effect while the result lives.
std::unique_ptr<QTranslator> installTranslation(const QLocale& locale);

// The same for one translation by its file's name ("de", "ar", or "pseudo" where the tests'
// pseudo-language is linked in); an unknown name installs none.
std::unique_ptr<QTranslator> installTranslation(const QString& name);

}  // namespace vornik
