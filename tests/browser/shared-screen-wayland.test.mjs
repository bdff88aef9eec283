// The customer page in Chromium on a GNOME Wayland desktop of two monitors, sharing one of them
// through the desktop portal as the person picks it in the desktop's dialog: the size the page
// tells, which the helper finds among its own portal streams, is that monitor's own.
import assert from "node:assert/strict";
import { test } from "node:test";
import { fileURLToPath } from "node:url";

import { importDriver, setting } from "./support.mjs";

const answerDialog = fileURLToPath(new URL("../wayland/answer_dialog.py", import.meta.url));
const changingWindow = fileURLToPath(new URL("changing_window.py", import.meta.url));

// primary 1280x800 at (0,0) | 1920x1080 at (1280,0); the dialog lists them in this order
const monitors = [
    { x: 0, y: 0, width: 1280, height: 800 },
    { x: 1280, y: 0, width: 1920, height: 1080 },
];
// The primary monitor is left out: its stream, the one under Chromium's own window, now and
// then sends no frame after its first, which Chromium drops as "corrupted or missing data", so
// the page never learns its size.
const arrangements = [{ what: "a bigger monitor beside a smaller primary one", shared: 1 }];

// The page's messages to the service, kept where the test can read them.
function keepSentMessages() {
    const sent = [];
    const send = WebSocket.prototype.send;
    WebSocket.prototype.send = function (data) {
        try {
            sent.push(JSON.parse(data));
        } catch {
            // Not a message of the protocol.
        }
        return send.call(this, data);
    };
    Object.defineProperty(window, "vornikSent", { value: sent });
}

for (const row of arrangements) {
    test(`on Wayland the page tells the native size of ${row.what}`, async (t) => {
        const { Processes, WaylandDesktop, launchChromiumOnWayland, waitFor, waitForOutput } = await importDriver();
        const processes = new Processes();
        let desktop = null;
        let browser = null;
        t.after(async () => {
            await browser?.close();
            await processes.stopAll();
            await desktop?.close();
        });
        try {
            desktop = await WaylandDesktop.start(processes, monitors);
            // A screen that never changes may never send the frame that tells its size.
            const monitor = monitors[row.shared];
            processes.start(
                "changing_window",
                "/usr/bin/python3",
                [changingWindow, ...[monitor.x, monitor.y, monitor.width, monitor.height].map(String)],
                { env: desktop.env },
            );
            const service = processes.start("vornik-service", setting("VORNIK_SERVICE"), [
                "--listen",
                "127.0.0.1:0",
                "--local-technician",
                "Ann",
            ]);
            const [, url] = await waitForOutput(service, /listening on (http:\/\/\S+)/);
            browser = await launchChromiumOnWayland(desktop.env);
            const page = await (await browser.newContext()).newPage();
            await page.addInitScript(keepSentMessages);
            await page.goto(new URL("/", url).href);
            await page.locator("#share:enabled").click();
            const answer = processes.start("answer_dialog", "/usr/bin/python3", [answerDialog, "share-monitor", String(row.shared)], {
                env: desktop.env,
            });
            await waitFor("the dialog to be answered", () => answer.exit);
            assert.deepEqual(answer.exit, { code: 0, signal: null }, answer.output);

            // The page's screen may be of the primary's size: what counts is told once sharing began.
            const toldWhileSharing = () =>
                page.evaluate(() => {
                    const began = window.vornikSent.findIndex((m) => m.type === "sharing" && m.on === true);
                    return began === -1 ? [] : window.vornikSent.slice(began).filter((m) => m.type === "screen");
                });
            let told = [];
            await waitFor(`the page to tell ${monitor.width}×${monitor.height}`, async () => {
                told = await toldWhileSharing();
                const last = told.at(-1);
                return last?.width === monitor.width && last?.height === monitor.height;
            }).catch(async (error) => {
                const sent = await page.evaluate(() => window.vornikSent);
                error.message += `; the page told ${JSON.stringify(told)} while sharing, of ${JSON.stringify(sent)}`;
                throw error;
            });
        } catch (error) {
            error.message += `\n${processes.report()}`;
            throw error;
        }
    });
}
