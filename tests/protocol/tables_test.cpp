// The helper's and the service's tables of message types and end reasons, held to the written
// protocol: a name missing on either side, or spelt differently, fails here.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "core/session/protocol.h"
#include "document_tables.h"
#include "rules/protocol.h"

namespace vornik::testing {
namespace {

using Names = std::set<std::string>;

// These are compared with the start of the raw line, before backticks are stripped, so spacing and
// backticks must match the document exactly. A table may have further columns after the ones named
// here.
constexpr std::string_view messagesHeader = "| Type | From | To |";
constexpr std::string_view reasonsHeader = "| Reason | Meaning | Told to the pages |";
constexpr std::string_view inputKindsHeader = "| `e` › `t` |";

// A file that cannot be opened reads as an empty string, which SetUp reports together with the
// path.
std::string protocolDocument() {
    std::ifstream file(VORNIK_PROTOCOL_DOCUMENT);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Reads the written protocol anew for each test and offers its tables as sets of names, ready to
// be compared with the tables in the code.
class ProtocolDocument : public ::testing::Test {
  protected:
    void SetUp() override {
        // The checks here are fatal, so GoogleTest skips the test body if one fails. They also
        // stand before the dereferences below, which need a table that was found.
        const std::string document = protocolDocument();
        ASSERT_FALSE(document.empty()) << VORNIK_PROTOCOL_DOCUMENT;
        const auto messageRows = tableRows(document, messagesHeader);
        const auto reasonRows = tableRows(document, reasonsHeader);
        ASSERT_TRUE(messageRows && !messageRows->empty()) << "no table of messages";
        ASSERT_TRUE(reasonRows && !reasonRows->empty()) << "no table of end reasons";
        const auto inputRows = tableRows(document, inputKindsHeader);
        ASSERT_TRUE(inputRows && !inputRows->empty()) << "no table of input events";
        messages_ = *messageRows;
        reasons_ = *reasonRows;
        inputKinds_ = quotedNames(*inputRows);
    }

    // The kinds of input event, each row naming one or more as "a", "b".
    static Names quotedNames(const std::vector<TableRow>& rows) {
        Names names;
        for (const TableRow& row : rows) {
            std::string_view cell = row.at(0);
            // For "a", "b" the first comma is at 3: the name is "a" with its quotes, and four
            // characters are dropped. The rest has no comma, so it is taken whole and the loop
            // ends.
            while (!cell.empty()) {
                const std::size_t comma = std::min(cell.find(','), cell.size());
                std::string_view name = cell.substr(0, comma);
                // At the last name `comma` equals the size, and removing one character more than
                // the view holds would be undefined.
                cell.remove_prefix(std::min(comma + 1, cell.size()));
                while (name.starts_with(' ')) name.remove_prefix(1);
                // The size check keeps a lone quotation mark from counting as both the opening and
                // the closing one. A name without quotes is taken as it stands.
                if (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
                    name = name.substr(1, name.size() - 2);
                }
                names.emplace(name);
            }
        }
        return names;
    }

    const Names& inputKinds() const { return inputKinds_; }

    // The types the document has `from` send to `to`.
    Names types(std::string_view from, std::string_view to) const {
        Names names;
        for (const TableRow& row : messages_) {
            // Sender and receiver must match the whole cell. A row with fewer than three cells is
            // passed over rather than read out of bounds.
            if (row.size() >= 3 && row[1] == from && row[2] == to) names.insert(row[0]);
        }
        return names;
    }

    // The codes marked "yes" in the column `column` of the end reasons.
    Names reasons(std::size_t column) const {
        Names names;
        for (const TableRow& row : reasons_) {
            // A cell other than exactly "yes" counts as no, and so does a row too short to have
            // the column.
            if (row.size() > column && row[column] == "yes") names.insert(row[0]);
        }
        return names;
    }

    // Columns count from 0, where the reason's code stands; 2 is therefore the third column, the
    // last one named in reasonsHeader. Moving a column in the document means changing these
    // numbers.
    static constexpr std::size_t toldToPages = 2;
    static constexpr std::size_t toldToHelper = 3;
    static constexpr std::size_t readByHelper = 4;

  private:
    std::vector<TableRow> messages_;
    std::vector<TableRow> reasons_;
    Names inputKinds_;
};

// Copies the names into a set, so neither their order nor a repeated name in the code's table
// affects the comparison.
template <typename List>
Names namesOf(const List& list) {
    Names names;
    for (const auto& name : list) names.emplace(name);
    return names;
}

// Takes the difference both ways, so a failure tells which side has the extra name: document {a,
// b} against table {b, c} reports a and c separately. set_difference needs sorted input, which
// std::set provides. A name spelt differently appears in both reports.
void expectSame(const char* what, const Names& document, const Names& table) {
    Names onlyDocument;
    Names onlyTable;
    std::set_difference(document.begin(), document.end(), table.begin(), table.end(),
                        std::inserter(onlyDocument, onlyDocument.end()));
    std::set_difference(table.begin(), table.end(), document.begin(), document.end(),
                        std::inserter(onlyTable, onlyTable.end()));
    EXPECT_TRUE(onlyDocument.empty())
        << what << ": only the document has " << ::testing::PrintToString(onlyDocument);
    EXPECT_TRUE(onlyTable.empty())
        << what << ": only the table has " << ::testing::PrintToString(onlyTable);
}

TEST_F(ProtocolDocument, HelperTableMatches) {
    namespace helper = vornik::protocol;
    // Directions are seen from the helper: what it sends are the document's rows from helper to
    // service, and what it receives are the reverse.
    expectSame("helper sends", types("helper", "service"), namesOf(helper::sentTypes));
    expectSame("helper receives", types("service", "helper"), namesOf(helper::receivedTypes));
    expectSame("helper reads reasons", reasons(readByHelper), namesOf(helper::knownReasons));
    expectSame("helper reads input events", inputKinds(), namesOf(helper::inputKinds));
}

TEST_F(ProtocolDocument, ServiceTableMatches) {
    namespace service = vornik::service::protocol;
    // Each row pairs a set drawn from the document with the service's own list, and its label
    // opens the failure message.
    const struct {
        const char* what;
        Names document;
        Names table;
    } rows[] = {
        {"from the helper", types("helper", "service"), namesOf(service::fromHelper)},
        {"to the helper", types("service", "helper"), namesOf(service::toHelper)},
        {"from the customer page", types("customer", "service"), namesOf(service::fromCustomer)},
        {"to the customer page", types("service", "customer"), namesOf(service::toCustomer)},
        {"from the console", types("console", "service"), namesOf(service::fromConsole)},
        {"to the console", types("service", "console"), namesOf(service::toConsole)},
        {"reasons told to the pages", reasons(toldToPages), namesOf(service::pageReasons)},
        {"reasons told to the helper", reasons(toldToHelper), namesOf(service::helperReasons)},
        {"input events", inputKinds(), namesOf(service::inputKinds)},
    };
    // expectSame does not stop the test, so one run reports the differences of every row.
    for (const auto& row : rows) expectSame(row.what, row.document, row.table);
}

// The reader must see the document's tables as a person does, or the checks above compare
// against nothing.
TEST(DocumentTables, ReadsTheRowsOfTheNamedTableOnly) {
    // The wanted table stands between another table and a later row that follows plain text, so
    // reading too early or too far would add rows. Its header has a fourth column, which shows
    // that matching the beginning is enough.
    const std::string document =
        "| Other | From |\n|---|---|\n| `x` | y |\n\n"
        "| Type | From | To | Members |\n|---|---|---|---|\n"
        "| `need-code` | service | helper | none |\n| `hello` | helper | service | `a`, `b` |\n"
        "\nafter the table\n| `late` | a | b | c |\n";
    const auto rows = tableRows(document, messagesHeader);
    ASSERT_TRUE(rows);
    // Commas do not split cells: the last cell of the second row loses its backticks and stays one
    // text, "a, b". The header and the line of dashes are not among the rows.
    const std::vector<TableRow> expected{{"need-code", "service", "helper", "none"},
                                         {"hello", "helper", "service", "a, b"}};
    EXPECT_EQ(*rows, expected);
    // A header that the document lacks must give no value rather than an empty list of rows.
    EXPECT_FALSE(tableRows(document, reasonsHeader));
}

}  // namespace
}  // namespace vornik::testing
