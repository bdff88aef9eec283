// The console's decisions that need no browser: what a key press becomes, which text fits one
// event, which combinations a system refuses, the pad's size, and the statistics line.
import assert from "node:assert/strict";
import { createRequire } from "node:module";
import { test } from "node:test";

const load = createRequire(import.meta.url);
const typing = load("../../service/pages/typing.js");
const consoleKeys = load("../../service/pages/console-keys.js");
const padScale = load("../../service/pages/pad-scale.js");
const pictureStats = load("../../service/pages/picture-stats.js");

function keyEvent({ key, ctrl = false, alt = false, meta = false, altGraph = false }) {
    return {
        key,
        ctrlKey: ctrl,
        altKey: alt,
        metaKey: meta,
        getModifierState: (name) => name === "AltGraph" && altGraph,
    };
}

test("by character, a key press goes as its character only without a shortcut's modifier", () => {
    const rows = [
        { event: { key: "a" }, character: true },
        { event: { key: "Z" }, character: true },
        { event: { key: "ß" }, character: true },
        // One character outside the Basic Multilingual Plane is two UTF-16 units.
        { event: { key: "😀" }, character: true },
        { event: { key: "a", ctrl: true }, character: false },
        { event: { key: "a", alt: true }, character: false },
        { event: { key: "a", meta: true }, character: false },
        // AltGr on Windows reports Ctrl and Alt as well.
        { event: { key: "@", ctrl: true, alt: true, altGraph: true }, character: true },
        { event: { key: "Enter" }, character: false },
        { event: { key: "Dead" }, character: false },
        { event: { key: "F4" }, character: false },
    ];
    for (const { event, character } of rows) {
        assert.equal(typing.asCharacter(keyEvent(event)), character, JSON.stringify(event));
    }
});

test("a text goes as one event from its first code unit to the service's limit", () => {
    const max = typing.maxTextUnits;
    const rows = [
        { what: "nothing", text: "", fits: false },
        { what: "one character", text: "ß", fits: true },
        { what: "the limit", text: "x".repeat(max), fits: true },
        // Counted as the service counts: a pair of surrogates is two units.
        { what: "a surrogate pair past the limit", text: "x".repeat(max - 1) + "😀", fits: false },
        { what: "one past the limit", text: "x".repeat(max + 1), fits: false },
    ];
    for (const { what, text, fits } of rows) assert.equal(typing.fits(text), fits, what);
});

test("the keys menu presses a combination's keys in order and lets go in reverse", () => {
    const altF4 = consoleKeys.combos.find((c) => c.label === "Alt+F4");
    assert.deepEqual(consoleKeys.events(altF4), [
        { t: "key", code: "AltLeft", down: true },
        { t: "key", code: "F4", down: true },
        { t: "key", code: "F4", down: false },
        { t: "key", code: "AltLeft", down: false },
    ]);
});

test("only Windows refuses a combination of the menu, Ctrl+Alt+Del", () => {
    for (const platform of ["linux", "macos", "windows", ""]) {
        const refused = consoleKeys.combos
            .filter((combo) => consoleKeys.refusal(combo, platform) !== "")
            .map((combo) => combo.label);
        assert.deepEqual(refused, platform === "windows" ? ["Ctrl+Alt+Del"] : [], platform);
    }
    const ctrlAltDel = consoleKeys.combos.find((c) => c.label === "Ctrl+Alt+Del");
    assert.equal(
        consoleKeys.refusal(ctrlAltDel, "windows"),
        "Windows doesn't take Ctrl+Alt+Del from a program: ask the customer to press it.",
    );
});

test("the pad fills the room at the picture's aspect, or shows one picture pixel per device pixel", () => {
    const screen = { width: 1920, height: 1080 };
    const rows = [
        { what: "a wide room", mode: "fit", room: { width: 2000, height: 540 }, ratio: 1, size: { width: 960, height: 540 } },
        { what: "a tall room", mode: "fit", room: { width: 960, height: 2000 }, ratio: 1, size: { width: 960, height: 540 } },
        { what: "a larger room", mode: "fit", room: { width: 3840, height: 2160 }, ratio: 1, size: { width: 3840, height: 2160 } },
        { what: "no room", mode: "fit", room: { width: -10, height: 400 }, ratio: 1, size: { width: 0, height: 0 } },
        { what: "1:1", mode: "actual", room: { width: 100, height: 100 }, ratio: 1, size: screen },
        { what: "1:1 on a doubled display", mode: "actual", room: { width: 100, height: 100 }, ratio: 2, size: { width: 960, height: 540 } },
    ];
    for (const { what, mode, room, ratio, size } of rows) {
        assert.deepEqual(padScale.size(mode, screen, room, ratio), size, what);
    }
});

// A small statistics report as Chromium gives it: the received video and the chosen pair.
function reports({ time, bytes }) {
    return new Map([
        ["T1", { id: "T1", type: "transport", selectedCandidatePairId: "P1" }],
        ["P1", { id: "P1", type: "candidate-pair", currentRoundTripTime: 0.0124 }],
        ["P2", { id: "P2", type: "candidate-pair", currentRoundTripTime: 0.5 }],
        [
            "V1",
            {
                id: "V1",
                type: "inbound-rtp",
                kind: "video",
                timestamp: time,
                bytesReceived: bytes,
                framesPerSecond: 29.7,
                frameWidth: 1920,
                frameHeight: 1080,
            },
        ],
        ["A1", { id: "A1", type: "inbound-rtp", kind: "audio", timestamp: time, bytesReceived: 1e9 }],
    ]);
}

test("the statistics line reads the received video and the chosen pair, the bitrate once it can", () => {
    const first = pictureStats.figures(reports({ time: 1000, bytes: 1000 }), null);
    assert.equal(pictureStats.line(first), "30 fps · 1920×1080 · 12 ms round trip");
    const second = pictureStats.figures(reports({ time: 2000, bytes: 301000 }), first);
    assert.equal(pictureStats.line(second), "30 fps · 1920×1080 · 12 ms round trip · 2.4 Mbit/s");
    const slow = pictureStats.figures(reports({ time: 3000, bytes: 341000 }), second);
    assert.match(pictureStats.line(slow), / · 320 kbit\/s$/);
    // A new connection counts from nothing again: no bitrate from a count that went back.
    const restarted = pictureStats.figures(reports({ time: 4000, bytes: 500 }), slow);
    assert.equal(restarted.bitsPerSecond, null);
    assert.equal(pictureStats.line(pictureStats.figures(new Map(), null)), "");
});
