// A private X server on a free display number, which Xvfb itself picks and reports.
import { execFile } from "node:child_process";
import { promisify } from "node:util";

import { describeExit } from "./processes.mjs";
import { waitFor } from "./wait.mjs";

const run = promisify(execFile);

// Xvfb's one RandR output.
const outputName = "screen";

// monitors: optional parts of the screen, each { name, x, y, width, height, primary }, as
// RandR monitors that the helper and Chromium's screen capture list.
export async function startXvfb(processes, { width, height }, monitors = []) {
    const xvfb = processes.start(
        "Xvfb",
        "Xvfb",
        ["-displayfd", "3", "-screen", "0", `${width}x${height}x24`, "-noreset", "-nolisten", "tcp"],
        { stdio: ["ignore", "ignore", "pipe", "pipe"] },
    );
    let reported = "";
    xvfb.child.stdio[3].setEncoding("utf8");
    xvfb.child.stdio[3].on("data", (text) => {
        reported += text;
    });
    const number = await waitFor("Xvfb to report its display", () => {
        if (/^\d+\n/.test(reported)) return reported.trim();
        if (xvfb.exit !== null) throw new Error(`Xvfb ${describeExit(xvfb.exit)}:\n${xvfb.output}`);
        return undefined;
    });
    const name = `:${number}`;
    const env = { ...process.env, DISPLAY: name };
    // Headless Chromium looks this atom up, which only a window manager would have made.
    await run("xprop", ["-root", "-f", "WM_STATE", "32c", "-set", "WM_STATE", "0"], { env });
    await setMonitors(env, monitors);
    return name;
}

// Defines the RandR monitors anew, in the order given, which is the order Chromium numbers its
// screens in; those of the names given are removed first.
export async function setMonitors(env, monitors) {
    const { stdout } = await run("xrandr", ["--listmonitors"], { env });
    for (const m of monitors) {
        if (new RegExp(`^\\s*\\d+: [+*]*${m.name} `, "m").test(stdout)) {
            await run("xrandr", ["--delmonitor", m.name], { env });
        }
    }
    // The output goes to the first monitor, replacing the automatic one RandR keeps for it.
    let output = outputName;
    for (const m of monitors) {
        // Millimetres at 96 dpi; RandR wants a physical size with every monitor.
        const mm = (pixels) => Math.round((pixels * 254) / 960);
        const geometry = `${m.width}/${mm(m.width)}x${m.height}/${mm(m.height)}+${m.x}+${m.y}`;
        await run("xrandr", ["--setmonitor", `${m.primary ? "*" : ""}${m.name}`, geometry, output], { env });
        output = "none";
    }
}
