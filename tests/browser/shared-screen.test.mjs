// The customer shares one monitor of several: the console plays that monitor's picture at its
// own size and with its colours, the helper controls that monitor and the console says which,
// a click on the picture lands on the spot of it that was clicked, the X pointer shows as the
// dot where it is, and "Stop" on the customer page ends control with nothing left held. When
// the customer shares another monitor, control follows it.
import assert from "node:assert/strict";
import { test } from "node:test";

import { heldOnServer, importDriver, near, startVisit } from "./support.mjs";

// Chromium numbers the monitors in RandR's order: "Screen 2" is the second of a row.
const arrangements = [
    {
        // primary 1280x800 at (0,0) | 1920x1080 at (1280,0), the primary shared
        what: "the primary monitor beside a bigger one",
        screen: { width: 3200, height: 1080 },
        monitors: [
            { name: "first", x: 0, y: 0, width: 1280, height: 800, primary: true },
            { name: "second", x: 1280, y: 0, width: 1920, height: 1080 },
        ],
        shared: 0,
        byMarker: false,
    },
    {
        // primary 1280x800 at (0,0) | 1920x1080 at (1280,0), the second shared
        what: "a bigger monitor beside a smaller primary one",
        screen: { width: 3200, height: 1080 },
        monitors: [
            { name: "first", x: 0, y: 0, width: 1280, height: 800, primary: true },
            { name: "second", x: 1280, y: 0, width: 1920, height: 1080 },
        ],
        shared: 1,
        byMarker: false,
    },
    {
        // primary 1920x1080 at (0,0) | 1920x1080 at (1920,0), the second shared
        what: "the second of two identical monitors",
        screen: { width: 3840, height: 1080 },
        monitors: [
            { name: "first", x: 0, y: 0, width: 1920, height: 1080, primary: true },
            { name: "second", x: 1920, y: 0, width: 1920, height: 1080 },
        ],
        shared: 1,
        byMarker: true,
    },
    {
        // the same, control allowed before the screen is shared: the page's screen, which is
        // of the monitors' size, told nothing
        what: "the second of two identical monitors, shared once control is allowed",
        screen: { width: 3840, height: 1080 },
        monitors: [
            { name: "first", x: 0, y: 0, width: 1920, height: 1080, primary: true },
            { name: "second", x: 1920, y: 0, width: 1920, height: 1080 },
        ],
        shared: 1,
        byMarker: true,
        allowBeforeSharing: true,
    },
    {
        // primary 1920x1080 at (0,0) | 1080x1920 turned at (1920,0) | 1280x800 at (3000,0),
        // the turned one shared
        what: "a turned monitor among three",
        screen: { width: 4280, height: 1920 },
        monitors: [
            { name: "first", x: 0, y: 0, width: 1920, height: 1080, primary: true },
            { name: "turned", x: 1920, y: 0, width: 1080, height: 1920 },
            { name: "third", x: 3000, y: 0, width: 1280, height: 800 },
        ],
        shared: 1,
        byMarker: false,
    },
    {
        // primary 1280x800 at (0,0) | 1920x1080 at (1280,0), the second shared by a browser
        // that scales the capture down to 1280x720 whatever the page asks
        what: "a picture that arrives scaled",
        screen: { width: 3200, height: 1080 },
        monitors: [
            { name: "first", x: 0, y: 0, width: 1280, height: 800, primary: true },
            { name: "second", x: 1280, y: 0, width: 1920, height: 1080 },
        ],
        shared: 1,
        scaledTo: { width: 1280, height: 720 },
        byMarker: true,
    },
];

// Parts of the shared monitor, as fractions of it: two solid windows, the background, a
// window for the technician's click, and a spot for the customer's own pointer. All stay clear
// of the monitor's middle, where the helper's markers stand, and of its top left corner, where
// the helper's window is on the primary monitor.
const background = "#204060";
const colourWindows = [
    { area: { x: 0.45, y: 0.62, width: 0.15, height: 0.15 }, colour: "#e02020" },
    { area: { x: 0.65, y: 0.62, width: 0.15, height: 0.15 }, colour: "#20c040" },
];
const backgroundSpot = { x: 0.9, y: 0.9 };
const targetSpot = { x: 0.62, y: 0.1, width: 0.3, height: 0.3 };
const pointerSpot = { x: 0.3, y: 0.85 };
// The video is compressed on its way: colours come close, not exact.
const colourTolerance = 24;
const dotTolerance = 6;

function onMonitor(monitor, f) {
    const at = { x: monitor.x + Math.round(f.x * monitor.width), y: monitor.y + Math.round(f.y * monitor.height) };
    if (f.width === undefined) return at;
    return { ...at, width: Math.round(f.width * monitor.width), height: Math.round(f.height * monitor.height) };
}

function middle(area) {
    return { x: area.x + Math.floor(area.width / 2), y: area.y + Math.floor(area.height / 2) };
}

// A root point as a fraction of the shared monitor, which is what the picture shows.
function onPicture(monitor, point) {
    return { x: (point.x - monitor.x) / (monitor.width - 1), y: (point.y - monitor.y) / (monitor.height - 1) };
}

function alike(a, b) {
    return a.every((value, c) => Math.abs(value - b[c]) <= colourTolerance);
}

// A browser that ignores the page's size constraints and takes its default, scaled capture.
function ignoreSizeConstraints() {
    const devices = navigator.mediaDevices;
    const original = devices.getDisplayMedia.bind(devices);
    devices.getDisplayMedia = (constraints) => {
        const { width, height, resizeMode, ...video } = constraints.video;
        return original({ ...constraints, video });
    };
}

for (const row of arrangements) {
    test(`the console sees and controls ${row.what}`, async (t) => {
        const { EventWindow, Visit, openColourWindow, waitFor } = await importDriver();
        const monitor = row.monitors[row.shared];
        const primary = row.monitors.find((m) => m.primary);
        const visit = await startVisit(Visit, {
            screen: row.screen,
            monitors: row.monitors,
            captureSource: `Screen ${row.shared + 1}`,
        });
        t.after(() => visit.close());
        try {
            await visit.display.paintBackground(background);
            for (const { area, colour } of colourWindows) {
                await openColourWindow(visit.processes, visit.display, onMonitor(monitor, area), colour);
            }
            const targetArea = onMonitor(monitor, targetSpot);
            const target = await EventWindow.open(visit.processes, visit.display, targetArea);

            // The page's window is on the primary monitor, the browser's screen.
            await visit.openCustomerPage("Sam Weller", { width: primary.width, height: primary.height });
            if (row.scaledTo !== undefined) await visit.customer.evaluate(ignoreSizeConstraints);
            await visit.showHelper();
            await visit.enterCode();
            await visit.requestControl();
            await visit.console
                .locator("#sharing", { hasText: "Waiting for Sam Weller to share the screen" })
                .waitFor();

            const boundFirst = row.allowBeforeSharing ? await visit.allow() : null;
            await visit.share();
            const size = row.scaledTo ?? { width: monitor.width, height: monitor.height };
            const picture = await waitFor(`the picture at ${size.width}×${size.height}`, async () => {
                const shown = await visit.waitForPicture();
                return shown.width === size.width && shown.height === size.height ? shown : undefined;
            });
            assert.deepEqual(picture, size);
            await visit.console.locator("#sharing").waitFor({ state: "hidden" });

            const samples = [...colourWindows.map(({ area }) => middle(onMonitor(monitor, area))), onMonitor(monitor, backgroundSpot)];
            const onServer = await visit.display.colours(samples);
            let seen = [];
            await waitFor(`the picture to show ${JSON.stringify(onServer)}`, async () => {
                seen = await visit.pictureColours(samples.map((p) => onPicture(monitor, p)));
                return seen.every((colour, i) => alike(colour, onServer[i]));
            }).catch((error) => {
                error.message += `; the picture shows ${JSON.stringify(seen)}`;
                throw error;
            });

            // The shared picture's size, not the page's screen, is what the helper binds to;
            // when that size does not tell, the marker the page saw does.
            const bound = boundFirst ?? (await visit.allow());
            assert.deepEqual(bound.screen, size);
            const controlled = await visit.link.waitFromHelper(
                "the controlled display",
                (m) => m?.type === "display" && m.state === "shown",
            );
            assert.deepEqual(
                { width: controlled.width, height: controlled.height },
                { width: monitor.width, height: monitor.height },
            );
            const searched = visit.link.fromHelper.some((m) => m?.type === "display" && m.state === "finding");
            assert.equal(searched, row.byMarker, "whether markers had to tell the monitor");
            await visit.console
                .locator("#display", { hasText: `Controlling display ${monitor.width}×${monitor.height}.` })
                .waitFor();

            await visit.display.focus(target.id);
            const clicked = middle(targetArea);
            await visit.padMove({ x: 0.1, y: 0.1 });
            await visit.padMove(onPicture(monitor, clicked));
            await visit.padClick("left");
            const press = await target.waitForEvent("a click", (e) => e.type === "ButtonPress");
            assert.ok(
                near(press.root, clicked),
                `the click landed at ${JSON.stringify(press.root)}, not ${JSON.stringify(clicked)}`,
            );

            // The customer's own pointer, moved on the X server, is drawn over the picture.
            const moved = onMonitor(monitor, pointerSpot);
            await visit.display.xdotool("mousemove", String(moved.x), String(moved.y));
            const dot = visit.console.locator("#pointer");
            let shownAt = null;
            await waitFor(`the console to show the pointer at ${JSON.stringify(moved)}`, async () => {
                if (!(await dot.isVisible())) return false;
                const percent = await dot.evaluate((p) => [parseFloat(p.style.left), parseFloat(p.style.top)]);
                shownAt = {
                    x: monitor.x + (percent[0] / 100) * monitor.width,
                    y: monitor.y + (percent[1] / 100) * monitor.height,
                };
                return Math.abs(shownAt.x - moved.x) <= dotTolerance && Math.abs(shownAt.y - moved.y) <= dotTolerance;
            }).catch((error) => {
                error.message += `; it shows it at ${JSON.stringify(shownAt)}`;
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
}

// Chromium picks its source by name, so the other monitor is shared by listing it where the
// first share's was.
test("control follows a new share of the other of two identical monitors", async (t) => {
    const { EventWindow, Visit, setMonitors, waitFor } = await importDriver();
    const row = arrangements.find((r) => r.what === "the second of two identical monitors");
    const [first, second] = row.monitors;
    const visit = await startVisit(Visit, { screen: row.screen, monitors: row.monitors, captureSource: "Screen 2" });
    t.after(() => visit.close());
    try {
        const targets = new Map();
        for (const monitor of row.monitors) {
            const area = onMonitor(monitor, targetSpot);
            targets.set(monitor, await EventWindow.open(visit.processes, visit.display, area));
        }
        await visit.askForControl("Sam Weller", { width: first.width, height: first.height });

        const shown = () => visit.link.fromHelper.filter((m) => m?.type === "display" && m.state === "shown");
        const clickOn = async (monitor) => {
            const target = targets.get(monitor);
            await visit.display.focus(target.id);
            const clicked = middle(target.area);
            await visit.padMove(onPicture(monitor, clicked));
            await visit.padClick("left");
            const press = await target.waitForEvent("a click", (e) => e.type === "ButtonPress");
            assert.ok(
                near(press.root, clicked),
                `the click landed at ${JSON.stringify(press.root)}, not ${JSON.stringify(clicked)}`,
            );
        };

        await visit.share();
        await visit.waitForPicture();
        await visit.allow();
        await waitFor("the helper to control the shared monitor", () => shown().length === 1);
        await clickOn(second);

        await setMonitors(visit.display.env, [
            { ...first, x: second.x },
            { ...second, x: first.x, primary: false },
        ]);
        await visit.share();
        await waitFor("the helper to control the newly shared monitor", () => shown().length === 2);
        await clickOn(first);

        await visit.customerStop();
        const held = await heldOnServer(visit.display.name);
        assert.equal(held.code, 0, `the X server still holds input:\n${held.output}`);
    } catch (error) {
        error.message += `\n${visit.report()}`;
        throw error;
    }
});

// The customer page's reading of its own picture sees no marker while vornikMarkersHidden
// holds, as when something stays above the helper's markers on the screen.
function hideMarkersFromThePage() {
    const draw = CanvasRenderingContext2D.prototype.drawImage;
    window.vornikMarkersHidden = true;
    CanvasRenderingContext2D.prototype.drawImage = function (source, ...rest) {
        if (window.vornikMarkersHidden && source instanceof HTMLVideoElement) return;
        draw.call(this, source, ...rest);
    };
}

test("control follows a new share of the same size after the shared monitor was not found", async (t) => {
    const { EventWindow, Visit, setMonitors, waitFor } = await importDriver();
    const row = arrangements.find((r) => r.what === "the second of two identical monitors");
    const [first, second] = row.monitors;
    const visit = await startVisit(Visit, { screen: row.screen, monitors: row.monitors, captureSource: "Screen 2" });
    t.after(() => visit.close());
    try {
        const targetArea = onMonitor(first, targetSpot);
        const target = await EventWindow.open(visit.processes, visit.display, targetArea);
        await visit.openCustomerPage("Sam Weller", { width: first.width, height: first.height });
        await visit.customer.evaluate(hideMarkersFromThePage);
        await visit.showHelper();
        await visit.enterCode();
        await visit.requestControl();

        await visit.share();
        await visit.waitForPicture();
        await visit.allow();
        await visit.link.waitFromHelper("the unknown display", (m) => m?.type === "display" && m.state === "unknown");
        await visit.console.locator("#display", { hasText: "can't tell which display" }).waitFor();

        // The customer shares the other monitor, of the same size: it is looked for again.
        await visit.customer.evaluate(() => {
            window.vornikMarkersHidden = false;
        });
        await setMonitors(visit.display.env, [
            { ...first, x: second.x },
            { ...second, x: first.x, primary: false },
        ]);
        await visit.share();
        const shown = await visit.link.waitFromHelper(
            "the newly shared monitor as controlled",
            (m) => m?.type === "display" && m.state === "shown",
        );
        assert.deepEqual({ width: shown.width, height: shown.height }, { width: first.width, height: first.height });
        await visit.console
            .locator("#display", { hasText: `Controlling display ${first.width}×${first.height}.` })
            .waitFor();

        await visit.display.focus(target.id);
        const clicked = middle(targetArea);
        await visit.padMove(onPicture(first, clicked));
        await visit.padClick("left");
        const press = await target.waitForEvent("a click", (e) => e.type === "ButtonPress");
        assert.ok(near(press.root, clicked), `the click landed at ${JSON.stringify(press.root)}, not ${JSON.stringify(clicked)}`);

        await visit.customerStop();
        const held = await heldOnServer(visit.display.name);
        assert.equal(held.code, 0, `the X server still holds input:\n${held.output}`);
    } catch (error) {
        error.message += `\n${visit.report()}`;
        throw error;
    }
});
