// The customer shares one of two monitors: the console plays that monitor's picture at its
// size and with its colours, the helper binds to that monitor, a click on the picture lands
// on the spot of it that was clicked, and "Stop" on the customer page ends control with
// nothing left held.
import assert from "node:assert/strict";
import { test } from "node:test";

import { heldOnServer, importDriver, near, startVisit } from "./support.mjs";

const screen = { width: 2880, height: 1000 };
const left = { name: "left", x: 0, y: 0, width: 1600, height: 1000, primary: true };
const right = { name: "right", x: 1600, y: 0, width: 1280, height: 800 };
// Chromium numbers the monitors in RandR's order.
const sharedSource = "Screen 2";

// On the shared monitor, in root coordinates: two solid windows, the background between
// them, and a window for the technician's click.
const background = "#204060";
const colourWindows = [
    { area: { x: 1680, y: 80, width: 320, height: 200 }, colour: "#e02020" },
    { area: { x: 1680, y: 480, width: 320, height: 200 }, colour: "#20c040" },
];
const backgroundPoint = { x: 2200, y: 740 };
const targetArea = { x: 2300, y: 260, width: 400, height: 300 };
// The video is compressed on its way: colours come close, not exact.
const colourTolerance = 24;

function middle(area) {
    return { x: area.x + Math.floor(area.width / 2), y: area.y + Math.floor(area.height / 2) };
}

// A root point as a fraction of the shared monitor, which is what the picture shows.
function onPicture(point) {
    return { x: (point.x - right.x) / (right.width - 1), y: (point.y - right.y) / (right.height - 1) };
}

function alike(a, b) {
    return a.every((value, c) => Math.abs(value - b[c]) <= colourTolerance);
}

test("the console sees and controls the monitor the customer shares", async (t) => {
    const { EventWindow, Visit, openColourWindow, waitFor } = await importDriver();
    const visit = await startVisit(Visit, {
        screen,
        monitors: [left, right],
        captureSource: sharedSource,
    });
    t.after(() => visit.close());
    try {
        await visit.display.paintBackground(background);
        for (const { area, colour } of colourWindows) {
            await openColourWindow(visit.processes, visit.display, area, colour);
        }
        const target = await EventWindow.open(visit.processes, visit.display, targetArea);

        await visit.openCustomerPage("Sam Weller");
        await visit.showHelper();
        await visit.enterCode();
        await visit.requestControl();
        await visit.console
            .locator("#sharing", { hasText: "Waiting for Sam Weller to share the screen" })
            .waitFor();

        await visit.share();
        assert.deepEqual(await visit.waitForPicture(), { width: right.width, height: right.height });
        await visit.console.locator("#sharing").waitFor({ state: "hidden" });

        const samples = [...colourWindows.map(({ area }) => middle(area)), backgroundPoint];
        const onServer = await visit.display.colours(samples);
        let seen = [];
        await waitFor(`the picture to show ${JSON.stringify(onServer)}`, async () => {
            seen = await visit.pictureColours(samples.map(onPicture));
            return seen.every((colour, i) => alike(colour, onServer[i]));
        }).catch((error) => {
            error.message += `; the picture shows ${JSON.stringify(seen)}`;
            throw error;
        });

        // The shared picture's size, not the page's screen, is what the helper binds to.
        const bound = await visit.allow();
        assert.deepEqual(bound.screen, { width: right.width, height: right.height });

        await visit.display.focus(target.id);
        const clicked = middle(targetArea);
        await visit.padMove({ x: 0.1, y: 0.1 });
        await visit.padMove(onPicture(clicked));
        await visit.padClick("left");
        const press = await target.waitForEvent("a click", (e) => e.type === "ButtonPress");
        assert.ok(
            near(press.root, clicked),
            `the click landed at ${JSON.stringify(press.root)}, not ${JSON.stringify(clicked)}`,
        );

        // The customer's pointer, reported by the helper, is drawn over the picture; reports
        // of the way there may come first.
        const pointer = visit.console.locator("#pointer");
        await pointer.waitFor({ state: "visible" });
        const expected = onPicture(clicked);
        let shownAt = null;
        await waitFor(`the console to show the pointer at ${JSON.stringify(expected)}`, async () => {
            shownAt = await pointer.evaluate((p) => [parseFloat(p.style.left), parseFloat(p.style.top)]);
            return Math.abs(shownAt[0] - expected.x * 100) < 0.5 && Math.abs(shownAt[1] - expected.y * 100) < 0.5;
        }).catch((error) => {
            error.message += `; it shows it at ${shownAt}%`;
            throw error;
        });

        await visit.padHold("ShiftLeft");
        await target.waitForEvent("Shift pressed", (e) => e.type === "KeyPress" && e.keysym === "Shift_L");
        const unbound = await visit.customerStop();
        assert.deepEqual(unbound, { type: "unbound", reason: "customer-stopped" });
        await target.waitForEvent("Shift let go", (e) => e.type === "KeyRelease" && e.keysym === "Shift_L");
        await visit.customer.locator("#state", { hasText: "You stopped control." }).waitFor();
        await visit.console
            .locator("#state", { hasText: "Control ended. The customer stopped control." })
            .waitFor();
        const held = await heldOnServer(visit.display.name);
        assert.equal(held.code, 0, `the X server still holds input:\n${held.output}`);

        const exit = await visit.quitHelper();
        assert.deepEqual(exit, { code: 0, signal: null });
    } catch (error) {
        error.message += `\n${visit.report()}`;
        throw error;
    }
});
