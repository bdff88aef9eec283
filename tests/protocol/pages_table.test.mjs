// The pages' table of message types and end reasons, held to the written protocol: a name
// missing on either side, or spelt differently, fails here.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { test } from "node:test";

const protocol = createRequire(import.meta.url)("../../service/pages/protocol.js");
const document = readFileSync(process.env.VORNIK_PROTOCOL_DOCUMENT, "utf8");

// The body rows of the table whose header row begins with `header`, cells trimmed and without
// backticks.
function tableRows(header) {
    const lines = document.split("\n");
    const start = lines.findIndex((line) => line.startsWith(header));
    assert.notEqual(start, -1, `no table "${header}"`);
    const rows = [];
    for (const line of lines.slice(start + 1)) {
        if (!line.startsWith("|")) break;
        if (line.startsWith("|---")) continue;
        const inner = line.slice(1, line.endsWith("|") ? -1 : undefined);
        rows.push(inner.split("|").map((cell) => cell.trim().replaceAll("`", "")));
    }
    assert.notEqual(rows.length, 0, `an empty table "${header}"`);
    return rows;
}

const messages = tableRows("| Type | From | To |");
const reasons = tableRows("| Reason | Meaning | Told to the pages |");
// Each row of the input events names one kind or more, as "down", "up".
const inputKinds = tableRows("| `e` › `t` |").flatMap((row) =>
    row[0].split(",").map((name) => name.trim().replace(/^"(.*)"$/, "$1")),
);
const sorted = (names) => [...new Set(names)].sort();
const types = (from, to) =>
    sorted(messages.filter((row) => row[1] === from && row[2] === to).map((row) => row[0]));
const told = (column) =>
    sorted(reasons.filter((row) => row[column] === "yes").map((row) => row[0]));

test("each list of the pages' table names what the document names", () => {
    const rows = [
        { what: "fromHelper", document: types("helper", "service") },
        { what: "toHelper", document: types("service", "helper") },
        { what: "fromCustomer", document: types("customer", "service") },
        { what: "toCustomer", document: types("service", "customer") },
        { what: "fromConsole", document: types("console", "service") },
        { what: "toConsole", document: types("service", "console") },
        { what: "pageReasons", document: told(2) },
        { what: "helperReasons", document: told(3) },
    ];
    for (const { what, document } of rows) assert.deepEqual(sorted(protocol[what]), document, what);
});

test("the pages' kinds of input event are the document's", () => {
    assert.deepEqual(sorted(Object.values(protocol.inputKind)), sorted(inputKinds));
});

test("every name of the pages' table is a type or a reason of the document", () => {
    assert.deepEqual(sorted(Object.values(protocol.type)), sorted(messages.map((row) => row[0])));
    const named = new Set(reasons.map((row) => row[0]));
    for (const code of Object.values(protocol.reason)) assert.ok(named.has(code), code);
});
