#include "ui/translated.h"

#include <QCoreApplication>

#include "ui/widget_kit.h"

namespace vornik {

QString translated(const Text& text) {
    // The context lupdate gives the texts' namespace.
    const QString pattern = QCoreApplication::translate("vornik::text", text.source.c_str(),
                                                        nullptr, text.count.value_or(-1));
    return fromUtf8(text::fill(pattern.toStdString(), text.args));
}

}  // namespace vornik
