/*
 * Finds a Markdown table by the start of its header line and splits the lines below it into clean
 * cells, up to the first line that does not begin with '|'.
 */
#include "document_tables.h"

#include <algorithm>
#include <sstream>

namespace vornik::testing {

namespace {

std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

// Needs a line that begins with '|', which tableRows checks before calling.
TableRow cells(std::string_view line) {
    TableRow row;
    // The line begins and ends with '|': the cells lie between them.
    line.remove_prefix(1);
    if (line.ends_with('|')) line.remove_suffix(1);
    std::size_t start = 0;
    // `<=` keeps an empty last cell: "|x||" is cut to "x|" and gives "x" and "".
    while (start <= line.size()) {
        const std::size_t end = std::min(line.find('|', start), line.size());
        std::string cell = trimmed(line.substr(start, end - start));
        std::erase(cell, '`');
        row.push_back(std::move(cell));
        start = end + 1;
    }
    return row;
}

}  // namespace

std::optional<std::vector<TableRow>> tableRows(std::string_view document, std::string_view header) {
    std::istringstream lines{std::string(document)};
    std::string line;
    while (std::getline(lines, line) && !line.starts_with(header)) {
    }
    // The stream has failed only if the lines ran out before the header; a header on the last line
    // gives an empty list instead.
    if (!lines) return std::nullopt;
    std::vector<TableRow> rows;
    while (std::getline(lines, line) && line.starts_with('|')) {
        if (line.starts_with("|---")) continue;
        rows.push_back(cells(line));
    }
    return rows;
}

}  // namespace vornik::testing
