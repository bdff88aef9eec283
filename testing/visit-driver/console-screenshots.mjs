// Photographs the technician console under control in a real visit on a private Xvfb: fitted
// to the window, at 1:1, and in full screen, into the folder given.
// Usage: node console-screenshots.mjs SERVICE HELPER FOLDER
import path from "node:path";

import { EventWindow, Visit, padTarget, screen, targetArea } from "./visit.mjs";
import { waitFor } from "./wait.mjs";

const [servicePath, helperPath, folder] = process.argv.slice(2);
if (!folder) {
    console.error("usage: node console-screenshots.mjs SERVICE HELPER FOLDER");
    process.exit(2);
}

const visit = await Visit.start({ servicePath, helperPath, screen });
try {
    await visit.toControl("Sam Weller");
    await EventWindow.open(visit.processes, visit.display, targetArea);
    await visit.padMove(padTarget);
    const page = visit.console;
    await page.locator("#pictureStats").filter({ hasText: /bit\/s/ }).waitFor();
    const shot = (name) => page.screenshot({ path: path.join(folder, name) });

    await page.getByRole("button", { name: "Keys", exact: true }).click();
    await shot("console-fit.png");
    await page.getByRole("button", { name: "Keys", exact: true }).click();

    await page.locator("#scaleMode").selectOption("actual");
    await page.locator("#padView").evaluate((view, point) => {
        view.scrollLeft = point.x * view.scrollWidth - view.clientWidth / 2;
        view.scrollTop = point.y * view.scrollHeight - view.clientHeight / 2;
    }, padTarget);
    await shot("console-actual.png");
    await page.locator("#scaleMode").selectOption("fit");

    await page.getByRole("button", { name: "Full screen" }).click();
    await waitFor("the console in full screen", () =>
        page.evaluate(() => document.fullscreenElement?.id === "console"),
    );
    await page.locator("#lockNote").waitFor();
    await shot("console-full-screen.png");
} finally {
    await visit.close();
}
