// The table keeps a visit's places, its peers' visits and the per-address helper count in step,
// whichever way a peer or a visit goes.
#include "rules/visit_table.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace vornik::service {
namespace {

constexpr PeerId customer = 1;
// The ids differ in order from a visit's places, so that a mix-up of helper and console shows in
// the summary.
constexpr PeerId console = 2;
constexpr PeerId helper = 3;
const QString code = QStringLiteral("000042");
const QString source = QStringLiteral("192.0.2.1");

std::string place(std::optional<PeerId> peer) {
    return peer ? std::to_string(*peer) : "-";
}

// Everything the table knows of the one visit and its three peers, on one line.
std::string summary(VisitTable& table) {
    // The places are printed as customer, helper, console, so a full visit reads "1 3 2", while
    // the peers follow in the order of their ids. An empty place prints as "-".
    std::string text = "visit ";
    if (const Visit* visit = table.find(code)) {
        text +=
            place(visit->customer()) + " " + place(visit->helper()) + " " + place(visit->console());
    } else {
        text += "closed";
    }
    text += ", peers";
    for (const PeerId id : {customer, console, helper}) {
        const Peer* peer = table.peer(id);
        // The two kinds of absence are kept apart: "gone" is a peer the table no longer knows,
        // "none" a known peer that is in no visit.
        text += " " + std::to_string(id) + ":" +
                (peer == nullptr           ? "gone"
                 : peer->visit().isEmpty() ? "none"
                                           : "in");
    }
    text += ", helpers from the address " + std::to_string(table.helpersFrom(source));
    text += ", consoles";
    for (const PeerId id : table.consoles()) text += " " + std::to_string(id);
    return text;
}

TEST(VisitTable, KeepsVisitsAndPeersInStep) {
    // Each row makes one change to the same full visit. Removing a peer empties its place but
    // leaves the visit open, even for the customer. Closing the visit drops the customer and the
    // helper, with the helper's share of the address count, and keeps the console, now in no
    // visit.
    const struct {
        const char* what;
        std::function<void(VisitTable&)> change;
        const char* after;
    } rows[] = {
        {"nothing", [](VisitTable&) {},
         "visit 1 3 2, peers 1:in 2:in 3:in, helpers from the address 1, consoles 2"},
        {"the customer page leaves", [](VisitTable& table) { table.remove(customer); },
         "visit - 3 2, peers 1:gone 2:in 3:in, helpers from the address 1, consoles 2"},
        {"the helper leaves", [](VisitTable& table) { table.remove(helper); },
         "visit 1 - 2, peers 1:in 2:in 3:gone, helpers from the address 0, consoles 2"},
        {"the console leaves", [](VisitTable& table) { table.remove(console); },
         "visit 1 3 -, peers 1:in 2:gone 3:in, helpers from the address 1, consoles"},
        {"the visit closes", [](VisitTable& table) { table.close(code); },
         "visit closed, peers 1:gone 2:none 3:gone, helpers from the address 0, consoles 2"},
        {"a peer never seen leaves", [](VisitTable& table) { table.remove(99); },
         "visit 1 3 2, peers 1:in 2:in 3:in, helpers from the address 1, consoles 2"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // A new table for each row, so that no change carries over. The visit and the peers have
        // to exist before join() ties them together.
        VisitTable table;
        table.open(code, customer);
        table.addConsole(console);
        table.addHelper(helper, source);
        table.join(helper, code);
        table.join(console, code);
        row.change(table);
        EXPECT_EQ(summary(table), row.after);
    }
}

TEST(VisitTable, TellsWhichVisitALeavingPeerWasIn) {
    VisitTable table;
    table.open(code, customer);
    table.addHelper(helper, source);
    table.addConsole(console);
    // The helper and the console are known but never joined, so their removal names no visit. The
    // customer is in its visit from open() on. Removing it twice gives an empty string again, as
    // for an unknown peer.
    EXPECT_EQ(table.remove(helper), QString());
    EXPECT_EQ(table.remove(console), QString());
    EXPECT_EQ(table.remove(customer), code);
    EXPECT_EQ(table.remove(customer), QString());
}

TEST(VisitTable, ReturnsTheClosedVisitWithItsPeers) {
    VisitTable table;
    // open() returns a reference to the stored visit, so the name set here is the one that close()
    // hands back.
    table.open(code, customer).customerName = QStringLiteral("Ann");
    table.addHelper(helper, source);
    table.join(helper, code);
    // The visit is returned with its places still filled, so a caller can tell the peers after the
    // table has let go of them. Closing the same code again finds nothing.
    const std::optional<Visit> closed = table.close(code);
    ASSERT_TRUE(closed.has_value());
    EXPECT_EQ(closed->customerName, "Ann");
    EXPECT_EQ(closed->customer(), customer);
    EXPECT_EQ(closed->helper(), helper);
    EXPECT_EQ(closed->console(), std::nullopt);
    EXPECT_FALSE(table.close(code).has_value());
}

}  // namespace
}  // namespace vornik::service
