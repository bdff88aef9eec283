// The run command without an X display: one whole visit on a private Xvfb, each step printed
// and photographed. Usage: node demo.mjs SERVICE HELPER SCREENSHOT_FOLDER
import { mkdir } from "node:fs/promises";
import path from "node:path";

import { EventWindow, Visit, describeExit, padTarget, screen, targetArea } from "./visit.mjs";

const [servicePath, helperPath, shots] = process.argv.slice(2);
if (!servicePath || !helperPath || !shots) {
    console.error("usage: node demo.mjs SERVICE HELPER SCREENSHOT_FOLDER");
    process.exit(2);
}

await mkdir(shots, { recursive: true });
const visit = await Visit.start({ servicePath, helperPath, screen });
let stopping = false;
for (const signal of ["SIGINT", "SIGTERM", "SIGHUP"]) {
    process.on(signal, async () => {
        if (stopping) return;
        stopping = true;
        await visit.close();
        process.exit(130);
    });
}

let step = 0;
async function done(text, pictures) {
    step += 1;
    const names = [];
    for (const [what, take] of pictures) {
        const name = `${step}-${what}.png`;
        await take(path.join(shots, name));
        names.push(name);
    }
    console.log(`${step}. ${text}  [${names.join(", ")}]`);
}
const helperShot = ["helper", (file) => visit.display.screenshot(visit.helperWindow, file)];
const customerShot = ["customer", (file) => visit.customer.screenshot({ path: file })];
const consoleShot = ["console", (file) => visit.console.screenshot({ path: file })];
const screenShot = ["screen", (file) => visit.display.screenshot("root", file)];

try {
    console.log(`Virtual display ${visit.display.name}, service at ${visit.url.href}`);
    const shown = await visit.openCustomerPage("Sam Weller");
    await done(`Customer page opened: reference number ${shown}`, [customerShot]);

    await visit.showHelper();
    await done("Helper window asks for the reference number", [helperShot]);

    await visit.enterCode();
    await done(`Typed ${visit.code} and Return into the helper: the customer page sees it connected`, [
        helperShot,
        customerShot,
    ]);

    await visit.requestControl();
    await done("Console: Ann requested control; the helper shows her request", [consoleShot, helperShot]);

    await visit.share();
    const picture = await visit.waitForPicture();
    await done(
        `Customer page: Share my screen; the console plays the screen, ${picture.width}×${picture.height}`,
        [customerShot, consoleShot],
    );

    await visit.allow();
    await done("Return in the helper allowed it: Ann controls the computer", [helperShot, consoleShot]);

    const target = await EventWindow.open(visit.processes, visit.display, targetArea);
    await visit.display.focus(target.id);
    await visit.padMove(padTarget);
    await visit.padClick("left");
    for (const key of ["KeyH", "KeyI"]) await visit.padPress(key);
    await target.waitForEvent("the key i let go", (e) => e.type === "KeyRelease" && e.keysym === "i");
    const at = Visit.rootPoint(screen, padTarget);
    const arrived = target
        .events()
        .filter((e) => /^(ButtonPress|KeyPress)$/.test(e.type))
        .map((e) => (e.type === "ButtonPress" ? `button ${e.button}` : `key ${e.keysym}`));
    await done(
        `Pad: moved to (${at.x}, ${at.y}), clicked, typed h i; a window there got ${arrived.join(", ")}`,
        [consoleShot, screenShot],
    );

    await visit.stopControl();
    await done("Console: Stop control; the helper shows its ended screen", [helperShot, consoleShot]);

    const exit = await visit.quitHelper();
    await done(`Return in the helper pressed Quit: the helper ${describeExit(exit)}`, []);
    console.log(`Screenshots of each step: ${path.resolve(shots)}`);
    if (exit.code !== 0) process.exitCode = 1;
} catch (error) {
    if (!stopping) {
        console.error(`The visit failed at step ${step + 1}: ${error.message}\n${visit.report()}`);
        process.exitCode = 1;
    }
} finally {
    if (!stopping) await visit.close();
}
