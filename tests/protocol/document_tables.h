#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vornik::testing {

using TableRow = std::vector<std::string>;

// The body rows of the Markdown table whose header row begins with `header`, each cell trimmed
// and stripped of backticks; absent when the document has no such table.
std::optional<std::vector<TableRow>> tableRows(std::string_view document, std::string_view header);

}  // namespace vornik::testing
