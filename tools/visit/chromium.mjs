// Headless Chromium from PATH, or the one the CHROMIUM setting names.
import { accessSync, constants } from "node:fs";
import path from "node:path";

import { chromium } from "playwright-core";

function chromiumPath() {
    if (process.env.CHROMIUM) return process.env.CHROMIUM;
    for (const folder of (process.env.PATH ?? "").split(path.delimiter)) {
        const candidate = path.join(folder, "chromium");
        try {
            accessSync(candidate, constants.X_OK);
            return candidate;
        } catch {
            // Not in this folder.
        }
    }
    throw new Error("Chromium not found on PATH: install Debian's chromium (tools/install-deps) or set CHROMIUM");
}

// display: the X display whose screen the customer page shares; captureSource: the source
// Chromium picks for a page's screen-sharing request without asking, "Screen 1" for the
// first RandR monitor.
export async function launchChromium({ display, captureSource }) {
    return chromium.launch({
        executablePath: chromiumPath(),
        headless: true,
        env: { ...process.env, DISPLAY: display },
        // Playwright passes --no-sandbox itself when the sandbox is off: only root needs that.
        chromiumSandbox: process.getuid?.() !== 0,
        // Playwright sets some of these too; repeating a switch is harmless, and this keeps
        // them whatever its defaults become.
        args: [
            "--headless",
            "--disable-gpu",
            "--disable-quic",
            "--no-first-run",
            "--disable-background-networking",
            "--disable-component-update",
            "--disable-sync",
            `--auto-select-desktop-capture-source=${captureSource}`,
            // Both pages are on this machine, where only loopback candidates reach each other.
            "--allow-loopback-in-peer-connection",
        ],
    });
}
