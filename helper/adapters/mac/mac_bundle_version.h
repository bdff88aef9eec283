#pragma once

#include <string>

namespace vornik {

// The main bundle's CFBundleShortVersionString; "dev" when the program runs outside a
// bundle or the bundle carries no such text.
std::string macBundleVersion();

}  // namespace vornik
