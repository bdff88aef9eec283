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

export async function launchChromium() {
    return chromium.launch({
        executablePath: chromiumPath(),
        headless: true,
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
        ],
    });
}
