#pragma once

#include <QString>

#include "core/session/text.h"

namespace vornik {

// The text in the language of the installed translation, English without one. The values are
// put in after translating, as they are: a name from outside never changes the pattern.
QString translated(const Text& text);

}  // namespace vornik
