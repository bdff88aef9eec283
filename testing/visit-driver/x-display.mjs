// One X display driven from outside: xdotool for the keyboard, focus and windows, xwd for
// pictures, and xev for a window whose events are read back.
import { execFile } from "node:child_process";
import { writeFile } from "node:fs/promises";
import { promisify } from "node:util";

import { describeExit, waitForOutput } from "./processes.mjs";
import { readXwd, xwdToPng } from "./screenshot.mjs";
import { waitFor } from "./wait.mjs";

const run = promisify(execFile);

export class XDisplay {
    constructor(name) {
        this.name = name;
        this.env = { ...process.env, DISPLAY: name };
    }

    async xdotool(...args) {
        const { stdout } = await run("xdotool", args, { env: this.env });
        return stdout.trim();
    }

    async findWindow(title) {
        return waitFor(`a window titled "${title}"`, async () => {
            try {
                const escaped = title.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
                const ids = await this.xdotool("search", "--onlyvisible", "--name", `^${escaped}$`);
                return ids.split("\n")[0] || undefined;
            } catch {
                // xdotool fails when nothing matches yet.
                return undefined;
            }
        });
    }

    async geometry(window) {
        const shell = await this.xdotool("getwindowgeometry", "--shell", window);
        const value = (key) => Number(shell.match(new RegExp(`^${key}=(-?\\d+)$`, "m"))[1]);
        return { x: value("X"), y: value("Y"), width: value("WIDTH"), height: value("HEIGHT") };
    }

    async focus(window) {
        await this.xdotool("windowfocus", window);
        await waitFor(`the keyboard focus on window ${window}`, async () => {
            return (await this.xdotool("getwindowfocus", "-f")) === window;
        });
    }

    async type(text) {
        await this.xdotool("type", "--delay", "40", "--", text);
    }

    async key(name) {
        await this.xdotool("key", "--", name);
    }

    async #xwd(window) {
        const which = window === "root" ? ["-root"] : ["-id", window];
        const { stdout } = await run("xwd", ["-silent", ...which], {
            env: this.env,
            encoding: "buffer",
            maxBuffer: 64 * 1024 * 1024,
        });
        return stdout;
    }

    // A PNG of one window, or of the whole screen for "root", read with xwd.
    async screenshot(window, file) {
        await writeFile(file, xwdToPng(await this.#xwd(window)));
    }

    // The colours the server shows at points of the screen, as [red, green, blue].
    async colours(points) {
        const { rgb } = readXwd(await this.#xwd("root"));
        return points.map((p) => rgb(Math.round(p.x), Math.round(p.y)));
    }

    // The screen's background in one colour, such as "#204060".
    async paintBackground(colour) {
        await run("xsetroot", ["-solid", colour], { env: this.env });
    }
}

// A window of one solid colour at a known place, drawn by xlogo with its picture in the
// background's colour.
export async function openColourWindow(processes, display, area, colour) {
    const xlogo = processes.start(
        "xlogo",
        "xlogo",
        ["-geometry", `${area.width}x${area.height}+${area.x}+${area.y}`, "-bg", colour, "-fg", colour],
        { env: display.env },
    );
    await waitFor(`a ${colour} window at ${area.x},${area.y}`, async () => {
        if (xlogo.exit !== null) throw new Error(`xlogo ${describeExit(xlogo.exit)}:\n${xlogo.output}`);
        const [shown] = await display.colours([{ x: area.x + area.width / 2, y: area.y + area.height / 2 }]);
        return shown.every((value, c) => value === Number.parseInt(colour.slice(1 + 2 * c, 3 + 2 * c), 16));
    });
    return xlogo;
}

// A window that xev opens at a known place, and the pointer and key events it reports.
export class EventWindow {
    static async open(processes, display, area) {
        const xev = processes.start(
            "xev",
            "xev",
            ["-geometry", `${area.width}x${area.height}+${area.x}+${area.y}`, "-name", "vornik-target"],
            { env: display.env, inReport: false },
        );
        const [, id] = await waitForOutput(xev, /Outer window is (0x[0-9a-f]+)/);
        await waitForOutput(xev, /^MapNotify event/m);
        return new EventWindow(xev, String(Number.parseInt(id, 16)), area);
    }

    constructor(xev, id, area) {
        this.xev = xev;
        this.id = id;
        this.area = area;
    }

    // Every event xev reported so far: type, root position, button, keysym name.
    events() {
        return this.xev.output
            .split(/\n(?=\w+ event, serial)/)
            .map((block) => {
                const type = block.match(/^(\w+) event, serial/)?.[1];
                const root = block.match(/root:\((-?\d+),(-?\d+)\)/);
                return {
                    type,
                    root: root ? { x: Number(root[1]), y: Number(root[2]) } : null,
                    button: Number(block.match(/, button (\d+),/)?.[1] ?? 0),
                    keysym: block.match(/keycode \d+ \(keysym 0x[0-9a-f]+, ([^)]+)\)/)?.[1] ?? null,
                };
            })
            .filter((event) => event.type !== undefined);
    }

    async waitForEvent(what, matches) {
        return waitFor(`the test window to get ${what}`, () => this.events().find(matches));
    }
}
