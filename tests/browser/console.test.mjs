// The console's controls in one visit under control, read where their input lands: the keys
// menu and full screen on the X server, the scale modes by where a click lands, typing by what
// the console sends, and held input let go when the page is hidden or left.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import { heldOnServer, importDriver, near, startVisit } from "./support.mjs";

const driver = await importDriver();
const { EventWindow, Visit, padTarget, screen, targetArea, waitFor } = driver;

let visit = null;
let target = null;

before(async () => {
    visit = await startVisit(Visit, { screen });
    await visit.toControl("Sam Weller");
    target = await EventWindow.open(visit.processes, visit.display, targetArea);
    await visit.display.focus(target.id);
    await visit.padMove(padTarget);
});

after(async () => {
    await visit?.close();
});

// Runs a step of the visit with the processes' report on failure.
async function reported(step) {
    try {
        await step();
    } catch (error) {
        error.message += `\n${visit.report()}`;
        throw error;
    }
}

// The key presses and releases the test window got since it had `from` events.
function keysSince(from) {
    return target
        .events()
        .slice(from)
        .filter((e) => e.type === "KeyPress" || e.type === "KeyRelease")
        .map((e) => `${e.type} ${e.keysym}`);
}

async function waitForKeys(what, from, expected) {
    await waitFor(what, () => keysSince(from).length >= expected.length).catch((error) => {
        error.message += `; the window got ${JSON.stringify(keysSince(from))}`;
        throw error;
    });
    assert.deepEqual(keysSince(from), expected);
}

// What the console sent as input since it had sent `from` messages.
function inputSince(from) {
    return visit.consoleSent.slice(from).filter((m) => m.type === "input").map((m) => m.e);
}

// The first event since the test window had `from` events that matches.
function eventSince(what, from, matches) {
    return waitFor(`the test window to get ${what}`, () => target.events().slice(from).find(matches));
}

// Whether the one "Stop control" the technician can see is enabled and wholly in the window,
// within the element shown in full screen when there is one.
function stopControlInSight() {
    return visit.console.getByRole("button", { name: "Stop control" }).evaluate((button) => {
        const box = button.getBoundingClientRect();
        const shown = document.fullscreenElement ?? document.body;
        return (
            !button.disabled &&
            shown.contains(button) &&
            box.top >= 0 &&
            box.left >= 0 &&
            box.bottom <= window.innerHeight &&
            box.right <= window.innerWidth
        );
    });
}

async function backToThePad() {
    await visit.console.locator("#keyTarget").focus();
}

// Each entry of the keys menu, with the keysyms its keys give on the test window.
const menuKeys = [
    { label: "Ctrl+Alt+Del", keysyms: ["Control_L", "Alt_L", "Delete"] },
    { label: "Alt+Tab", keysyms: ["Alt_L", "Tab"] },
    { label: "Super", keysyms: ["Super_L"] },
    { label: "Alt+F4", keysyms: ["Alt_L", "F4"] },
    { label: "Print Screen", keysyms: ["Print"] },
];

for (const { label, keysyms } of menuKeys) {
    test(`the keys menu sends ${label} as its keys, then their releases`, () =>
        reported(async () => {
            const from = target.events().length;
            await visit.console.getByRole("button", { name: "Keys", exact: true }).click();
            await visit.console.getByRole("button", { name: label, exact: true }).click();
            await waitForKeys(label, from, [
                ...keysyms.map((k) => `KeyPress ${k}`),
                ...keysyms.toReversed().map((k) => `KeyRelease ${k}`),
            ]);
            // A Linux helper takes every combination of the menu.
            assert.equal(await visit.console.locator("#keysMenu button:disabled").count(), 0);
            await visit.console.getByRole("button", { name: "Keys", exact: true }).click();
        }));
}

test("in full screen the keyboard is locked and Alt+Tab reaches the customer's display", () =>
    reported(async () => {
        await visit.console.getByRole("button", { name: "Full screen" }).click();
        await waitFor("the console in full screen", () =>
            visit.console.evaluate(() => document.fullscreenElement?.id === "console"),
        );
        // The note says the lock took: the page's keyboard.lock() resolved.
        await visit.console
            .locator("#lockNote", { hasText: "System shortcuts go to the customer's computer." })
            .waitFor();
        const from = target.events().length;
        await visit.console.keyboard.press("Alt+Tab");
        await waitForKeys("Alt+Tab", from, [
            "KeyPress Alt_L",
            "KeyPress Tab",
            "KeyRelease Tab",
            "KeyRelease Alt_L",
        ]);
        assert.ok(await stopControlInSight(), "Stop control is out of sight in full screen");
        await visit.console.getByRole("button", { name: "Leave full screen" }).click();
        await waitFor("the console out of full screen", () =>
            visit.console.evaluate(() => document.fullscreenElement === null),
        );
        await visit.console.locator("#lockNote").waitFor({ state: "hidden" });
    }));

// The pad's box and the room the window leaves beside and below it.
function padLayout() {
    return visit.console.evaluate(() => {
        const pad = document.getElementById("pad").getBoundingClientRect();
        const view = document.getElementById("console");
        const tools = view.getBoundingClientRect().top;
        const stats = document.getElementById("pictureStats").offsetHeight;
        return {
            width: pad.width,
            height: pad.height,
            roomWidth: view.clientWidth - 32,
            usedHeight: pad.bottom - tools + stats + 16,
            windowHeight: window.innerHeight,
        };
    });
}

test("fitted, the pad keeps the picture's aspect and is as large as the window allows", () =>
    reported(async () => {
        for (const viewport of [
            { width: 1280, height: 900 },
            { width: 1000, height: 700 },
            { width: 1280, height: 500 },
        ]) {
            await visit.console.setViewportSize(viewport);
            await visit.console.locator("#console").evaluate((view) => view.scrollIntoView());
            const layout = await waitFor(`the pad fitted to ${JSON.stringify(viewport)}`, async () => {
                const shown = await padLayout();
                return shown.roomWidth === viewport.width - 32 ? shown : null;
            });
            const what = `${JSON.stringify(viewport)}: ${JSON.stringify(layout)}`;
            assert.ok(Math.abs(layout.width / layout.height - screen.width / screen.height) < 0.01, what);
            assert.ok(layout.width <= layout.roomWidth + 1, what);
            assert.ok(layout.usedHeight <= layout.windowHeight + 1, what);
            const fillsWidth = layout.width >= layout.roomWidth - 1;
            const fillsHeight = layout.usedHeight >= layout.windowHeight - 1;
            assert.ok(fillsWidth || fillsHeight, `the pad could be larger at ${what}`);
            assert.ok(await stopControlInSight(), `Stop control is out of sight at ${what}`);
        }
        await visit.console.setViewportSize({ width: 1280, height: 900 });
    }));

test("a click lands where it was made, fitted and at 1:1", () =>
    reported(async () => {
        const expected = Visit.rootPoint(screen, padTarget);
        for (const mode of ["fit", "actual"]) {
            await visit.console.locator("#scaleMode").selectOption(mode);
            const size = await visit.console.locator("#pad").boundingBox();
            if (mode === "actual") {
                assert.deepEqual({ width: size.width, height: size.height }, screen);
                // The target is scrolled into the middle of the view.
                await visit.console.locator("#padView").evaluate((view, point) => {
                    view.scrollLeft = point.x * view.scrollWidth - view.clientWidth / 2;
                    view.scrollTop = point.y * view.scrollHeight - view.clientHeight / 2;
                }, padTarget);
            }
            const from = target.events().length;
            await visit.padMove(padTarget, 2);
            await visit.padClick("left");
            const press = await eventSince(`a click in ${mode} mode`, from, (e) => e.type === "ButtonPress");
            assert.ok(near(press.root, expected), `${mode}: at ${JSON.stringify(press.root)}, not ${JSON.stringify(expected)}`);
        }
        await visit.console.locator("#scaleMode").selectOption("fit");
        await backToThePad();
    }));

test("the statistics line shows the picture's rate, size, round trip and bitrate", () =>
    reported(async () => {
        const line = visit.console.locator("#pictureStats");
        await line
            .filter({ hasText: /^\d+ fps · 1920×1080 · \d+ ms round trip · [\d.]+ [kM]bit\/s$/ })
            .waitFor()
            .catch(async (error) => {
                error.message += `; it shows "${await line.textContent()}"`;
                throw error;
            });
    }));

test("by character, printable keys go as text and shortcuts by position", () =>
    reported(async () => {
        await visit.console.locator("#typingMode").selectOption("character");
        await backToThePad();
        const from = visit.consoleSent.length;
        // Characters of no key of the browser's layout arrive as the field's input.
        await visit.console.keyboard.type("Grüße, ½ ✓ 123");
        await visit.console.keyboard.press("Enter");
        await visit.console.keyboard.press("Control+KeyA");
        const sent = await waitFor("the console to send the keys", () => {
            const events = inputSince(from);
            return events.some((e) => e.t === "key" && e.code === "ControlLeft" && !e.down) && events;
        });
        const text = sent
            .filter((e) => e.t === "text")
            .map((e) => e.s)
            .join("");
        assert.equal(text, "Grüße, ½ ✓ 123");
        const keys = sent.filter((e) => e.t === "key").map((e) => `${e.code} ${e.down ? "down" : "up"}`);
        assert.deepEqual(keys, [
            "Enter down",
            "Enter up",
            "ControlLeft down",
            "KeyA down",
            "KeyA up",
            "ControlLeft up",
        ]);
        await visit.console.locator("#typingMode").selectOption("position");
        await backToThePad();
    }));

test("by character, an input method's composition goes as the text it composed, once", () =>
    reported(async () => {
        await visit.console.locator("#typingMode").selectOption("character");
        await backToThePad();
        const from = visit.consoleSent.length;
        const cdp = await visit.console.context().newCDPSession(visit.console);
        for (const text of ["n", "ni", "に"]) {
            await cdp.send("Input.imeSetComposition", { text, selectionStart: text.length, selectionEnd: text.length });
        }
        await cdp.send("Input.insertText", { text: "日本" });
        await visit.console.keyboard.press("Enter");
        const sent = await waitFor("the console to send the composed text", () => {
            const events = inputSince(from);
            return events.some((e) => e.t === "key" && e.code === "Enter" && !e.down) && events;
        });
        assert.deepEqual(
            sent.filter((e) => e.t === "text"),
            [{ t: "text", s: "日本" }],
        );
        assert.equal(await visit.console.locator("#keyTarget").inputValue(), "");
        await visit.console.locator("#typingMode").selectOption("position");
        await backToThePad();
    }));

test("the Type text box sends its text whole, and refuses one too long to type at once", () =>
    reported(async () => {
        await visit.console.getByRole("button", { name: "Type text…" }).click();
        const field = visit.console.locator("#typeTextField");
        const send = visit.console.getByRole("button", { name: "Type it" });
        const tooLong = "x".repeat(1001);
        await field.fill(tooLong);
        const from = visit.consoleSent.length;
        await send.click();
        await visit.console.locator("#typeTextNote", { hasText: "at most 1,000 characters" }).waitFor();
        assert.equal(await field.inputValue(), tooLong);

        const text = "Grüße, ½ ✓ 123\n";
        await field.fill(text);
        await send.click();
        const sent = await waitFor("the text to be sent", () => inputSince(from).length > 0 && inputSince(from));
        assert.deepEqual(sent, [{ t: "text", s: text }]);
        assert.equal(await field.inputValue(), "");
        await visit.console.locator("#typeTextNote").waitFor({ state: "hidden" });
        assert.ok(await visit.console.locator("#keyTarget").evaluate((f) => f === document.activeElement));
        await visit.console.getByRole("button", { name: "Type text…" }).click();
    }));

test("a key and a button held are let go when the page is hidden", () =>
    reported(async () => {
        const from = target.events().length;
        await visit.padMove(padTarget, 2);
        await visit.console.mouse.down();
        await visit.padHold("ShiftLeft");
        await target.waitForEvent("Shift pressed", (e) => e.type === "KeyPress" && e.keysym === "Shift_L");
        // Headless Chromium is never hidden: the page is told so as a minimised tab would be.
        await visit.console.evaluate(() => {
            Object.defineProperty(document, "visibilityState", { value: "hidden", configurable: true });
            document.dispatchEvent(new Event("visibilitychange"));
        });
        await eventSince("Shift let go", from, (e) => e.type === "KeyRelease" && e.keysym === "Shift_L");
        await eventSince("the button let go", from, (e) => e.type === "ButtonRelease" && e.button === 1);
        // The pad kept the focus: the release came from the hidden page, not from a blur.
        assert.ok(await visit.console.locator("#keyTarget").evaluate((field) => field === document.activeElement));
        await visit.console.keyboard.up("ShiftLeft");
        await visit.console.mouse.up();
        await visit.console.evaluate(() => {
            delete document.visibilityState;
        });
    }));

test("a key held is let go when the technician leaves the page", () =>
    reported(async () => {
        await backToThePad();
        await visit.padHold("ControlLeft");
        await target.waitForEvent("Control pressed", (e) => e.type === "KeyPress" && e.keysym === "Control_L");
        const from = visit.link.fromService.length;
        await visit.console.goto("about:blank");
        await visit.link.waitFromService("unbound", (m) => m?.type === "unbound");
        // Leaving also ends control, and the helper then lets go as well: the console's own
        // release is the one the helper gets before it is unbound.
        const got = visit.link.fromService.slice(from).map((m) => (m.type === "input" ? m.e : m.type));
        assert.deepEqual(got.slice(-2), [{ t: "key", code: "ControlLeft", down: false }, "unbound"]);
        const held = await heldOnServer(visit.display.name);
        assert.equal(held.code, 0, `the X server still holds input:\n${held.output}`);
    }));
