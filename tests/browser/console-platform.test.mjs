// The keys menu for a Windows customer, in the real console page served by the service, its
// socket answered by the test as the service answers it for a Windows helper: Ctrl+Alt+Del,
// which Windows takes from no program, is disabled with a sentence that says so, and the
// other combinations still go.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import { setting } from "./support.mjs";

const visitFolder = new URL("../../testing/visit-driver/", import.meta.url);
const { Processes, waitForOutput } = await import(new URL("processes.mjs", visitFolder).href);
const { launchChromium } = await import(new URL("chromium.mjs", visitFolder).href);
const { waitFor } = await import(new URL("wait.mjs", visitFolder).href);

const processes = new Processes();
let browser;
let signInUrl;

before(async () => {
    const service = processes.start("vornik-service", setting("VORNIK_SERVICE"), ["--listen", "127.0.0.1:0"]);
    [, signInUrl] = await waitForOutput(service, /technician sign-in: (\S+)/);
    browser = await launchChromium({});
});

after(async () => {
    await browser?.close();
    await processes.stopAll();
});

const visit = { code: "000042", customer: "Sam Weller", state: "control" };

test("for a Windows customer the keys menu refuses Ctrl+Alt+Del, saying why, and sends the rest", async (t) => {
    const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
    t.after(() => context.close());
    const page = await context.newPage();
    const sent = [];
    await page.routeWebSocket(/\/ws\/tech$/, (socket) => {
        const tell = (message) => socket.send(JSON.stringify(message));
        socket.onMessage((data) => {
            const message = JSON.parse(data);
            sent.push(message);
            if (message.type === "heartbeat") tell({ type: "heartbeat" });
        });
        tell({ type: "visits", visits: [visit], techName: "Ann" });
        tell({
            type: "session",
            code: visit.code,
            state: "control",
            customer: visit.customer,
            screen: { width: 1920, height: 1080 },
            platform: "windows",
        });
    });
    await page.goto(signInUrl);
    await page.locator("#console").waitFor();

    await page.getByRole("button", { name: "Keys", exact: true }).click();
    assert.ok(await page.getByRole("button", { name: "Ctrl+Alt+Del" }).isDisabled());
    await page
        .locator("#keysNote", {
            hasText: "Windows doesn't take Ctrl+Alt+Del from a program: ask the customer to press it.",
        })
        .waitFor();

    await page.getByRole("button", { name: "Alt+Tab" }).click();
    const keys = await waitFor("the console to send Alt+Tab", () => {
        const events = sent.filter((m) => m.type === "input").map((m) => m.e);
        return events.length >= 4 && events;
    });
    assert.deepEqual(
        keys.map((e) => `${e.code} ${e.down ? "down" : "up"}`),
        ["AltLeft down", "Tab down", "Tab up", "AltLeft up"],
    );
});
