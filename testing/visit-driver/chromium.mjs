// Headless Chromium from PATH, or the one the CHROMIUM setting names.
import { accessSync, constants } from "node:fs";
import path from "node:path";

import { chromium } from "playwright-core";

export function chromiumPath() {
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

// display: the X display whose screen the customer page shares, if any; captureSource: the
// source Chromium picks for a page's screen-sharing request without asking, "Screen 1" for
// the first RandR monitor; executablePath: a program that starts Chromium, if not Chromium
// itself; secureOrigin: a plain-HTTP origin that may still share the screen, as pages from a
// service off loopback without TLS may not.
export async function launchChromium({ display, captureSource, executablePath, secureOrigin }) {
    const env = { ...process.env };
    if (display === undefined) delete env.DISPLAY;
    else env.DISPLAY = display;
    return chromium.launch({
        executablePath: executablePath ?? chromiumPath(),
        headless: true,
        env,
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
            ...(secureOrigin ? [`--unsafely-treat-insecure-origin-as-secure=${secureOrigin}`] : []),
        ],
    });
}

// Chromium as a window of a Wayland desktop (env: that desktop's environment), whose screen
// sharing goes through the desktop portal: headless Chromium has no Wayland connection and
// looks for an X display instead. Its own picker is left out, as on Wayland it only hands over
// to the portal, whose dialog asks which monitor to share.
export async function launchChromiumOnWayland(env) {
    return chromium.launch({
        executablePath: chromiumPath(),
        headless: false,
        env,
        chromiumSandbox: process.getuid?.() !== 0,
        args: [
            "--ozone-platform=wayland",
            "--enable-features=WebRTCPipeWireCapturer",
            "--use-fake-ui-for-media-stream",
            "--disable-gpu",
            "--disable-quic",
            "--no-first-run",
            "--disable-background-networking",
            "--disable-component-update",
            "--disable-sync",
        ],
    });
}
