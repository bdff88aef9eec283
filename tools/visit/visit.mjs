// One support visit on an X display, step by step: the service, the helper driven through
// its window with xdotool, and the customer page and technician console in headless
// Chromium. The run command's demo and the browser end-to-end test share these steps.
import { execFile, spawn } from "node:child_process";
import { accessSync, constants } from "node:fs";
import { mkdtemp, rm, writeFile } from "node:fs/promises";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import { setTimeout as delay } from "node:timers/promises";
import { promisify } from "node:util";
import zlib from "node:zlib";

import { chromium } from "playwright-core";

const run = promisify(execFile);

// Generous enough for the sanitizer builds, which start several times slower.
const stepTimeoutMs = 30000;
const pollMs = 50;
const stopGraceMs = 5000;
const helperTitle = "Vornik Helper";

// Polls until check() returns something other than undefined, null or false.
async function waitFor(what, check, timeoutMs = stepTimeoutMs) {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
        const value = await check();
        if (value !== undefined && value !== null && value !== false) return value;
        if (Date.now() > deadline) throw new Error(`timed out after ${timeoutMs} ms waiting for ${what}`);
        await delay(pollMs);
    }
}

// Every child started for the visit, stopped in reverse order so that the helper lets go of
// the X server before the server goes.
class Processes {
    #started = [];

    // inReport: whether report() shows the output, which xev's flood of events would drown.
    start(name, command, args, { env = process.env, stdio = ["ignore", "pipe", "pipe"], inReport = true } = {}) {
        const child = spawn(command, args, { env, stdio });
        const record = { name, child, output: "", exit: null, inReport };
        record.ended = new Promise((resolve) => {
            child.on("error", (error) => {
                record.exit = { error: error.message };
                resolve(record.exit);
            });
            child.on("exit", (code, signal) => {
                record.exit = { code, signal };
                resolve(record.exit);
            });
        });
        for (const stream of [child.stdout, child.stderr]) {
            stream?.setEncoding("utf8");
            stream?.on("data", (text) => {
                record.output += text;
            });
        }
        this.#started.push(record);
        return record;
    }

    // Each child's state and output, for failure messages.
    report() {
        return this.#started
            .map((r) => `--- ${r.name}: ${describeExit(r.exit)}\n${r.inReport ? r.output.slice(-4000) : ""}`)
            .join("\n");
    }

    async stopAll() {
        for (const record of this.#started.reverse()) {
            if (record.exit !== null) continue;
            record.child.kill("SIGTERM");
            const stopped = await Promise.race([record.ended, delay(stopGraceMs, false, { ref: false })]);
            if (stopped === false) {
                record.child.kill("SIGKILL");
                await record.ended;
            }
        }
        this.#started = [];
    }
}

export function describeExit(exit) {
    if (exit === null) return "still running";
    if (exit.error) return `could not start: ${exit.error}`;
    return exit.signal ? `killed by ${exit.signal}` : `exited with ${exit.code}`;
}

async function waitForOutput(record, pattern) {
    return waitFor(`${record.name} to print ${pattern}`, () => {
        const found = record.output.match(pattern);
        if (found) return found;
        if (record.exit !== null) {
            throw new Error(`${record.name} ${describeExit(record.exit)}:\n${record.output}`);
        }
        return undefined;
    });
}

// A private X server on a free display number, which Xvfb itself picks and reports.
async function startXvfb(processes, { width, height }) {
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
    return `:${number}`;
}

async function startService(processes, servicePath) {
    const service = processes.start("vornik-service", servicePath, ["--listen", "127.0.0.1:0"]);
    const [, url] = await waitForOutput(service, /listening on (http:\/\/\S+)/);
    return { service, url: new URL(url) };
}

// Reads the WebSocket messages of one direction of a connection, after its HTTP handshake.
class FrameReader {
    #buffer = Buffer.alloc(0);
    #inHandshake = true;
    #fragments = [];
    #onText;

    constructor(onText) {
        this.#onText = onText;
    }

    push(chunk) {
        this.#buffer = Buffer.concat([this.#buffer, chunk]);
        if (this.#inHandshake) {
            const end = this.#buffer.indexOf("\r\n\r\n");
            if (end < 0) return;
            this.#buffer = this.#buffer.subarray(end + 4);
            this.#inHandshake = false;
        }
        while (this.#readFrame()) {
            // Each pass takes one whole frame off the buffer.
        }
    }

    #readFrame() {
        const b = this.#buffer;
        if (b.length < 2) return false;
        const final = (b[0] & 0x80) !== 0;
        const opcode = b[0] & 0x0f;
        const masked = (b[1] & 0x80) !== 0;
        let length = b[1] & 0x7f;
        let offset = 2;
        if (length === 126) {
            if (b.length < 4) return false;
            length = b.readUInt16BE(2);
            offset = 4;
        } else if (length === 127) {
            if (b.length < 10) return false;
            length = Number(b.readBigUInt64BE(2));
            offset = 10;
        }
        const maskAt = offset;
        if (masked) offset += 4;
        if (b.length < offset + length) return false;
        const payload = Buffer.from(b.subarray(offset, offset + length));
        if (masked) {
            for (let i = 0; i < payload.length; ++i) payload[i] ^= b[maskAt + (i % 4)];
        }
        this.#buffer = b.subarray(offset + length);
        // Text frames and their continuations; control frames may come between them.
        if (opcode === 1 || opcode === 0) {
            this.#fragments.push(payload);
            if (final) {
                this.#onText(Buffer.concat(this.#fragments).toString("utf8"));
                this.#fragments = [];
            }
        }
        return true;
    }
}

// Sits between the helper and the service, passing every byte on unchanged and keeping the
// messages of both directions. It holds the service's messages back until release(), so
// that the helper's first screen can be seen before the service moves it on.
class HelperLink {
    fromService = [];
    fromHelper = [];
    #server = net.createServer((socket) => this.#connect(socket));
    #sockets = new Set();
    #held = [];
    #holding = true;
    #toHelper = null;

    static async start(serviceUrl) {
        const link = new HelperLink(serviceUrl);
        await new Promise((resolve, reject) => {
            link.#server.once("error", reject);
            link.#server.listen(0, "127.0.0.1", resolve);
        });
        return link;
    }

    constructor(serviceUrl) {
        this.serviceUrl = serviceUrl;
    }

    get url() {
        return `ws://127.0.0.1:${this.#server.address().port}/ws/helper`;
    }

    release() {
        this.#holding = false;
        for (const chunk of this.#held) this.#toHelper?.write(chunk);
        this.#held = [];
    }

    #connect(helper) {
        const service = net.connect(Number(this.serviceUrl.port), this.serviceUrl.hostname);
        this.#toHelper = helper;
        for (const socket of [helper, service]) {
            this.#sockets.add(socket);
            socket.on("close", () => this.#sockets.delete(socket));
            socket.on("error", () => socket.destroy());
        }
        helper.on("close", () => service.destroy());
        service.on("close", () => helper.destroy());
        const keep = (list) => (text) => list.push(JSON.parse(text));
        const helperFrames = new FrameReader(keep(this.fromHelper));
        const serviceFrames = new FrameReader(keep(this.fromService));
        let handshakeDone = false;
        helper.on("data", (chunk) => {
            helperFrames.push(chunk);
            service.write(chunk);
        });
        service.on("data", (chunk) => {
            serviceFrames.push(chunk);
            // The handshake's answer always passes, or the helper would not even say hello.
            let passing = chunk;
            if (this.#holding && !handshakeDone) {
                const end = chunk.indexOf("\r\n\r\n");
                if (end >= 0) {
                    handshakeDone = true;
                    passing = chunk.subarray(0, end + 4);
                    this.#held.push(chunk.subarray(end + 4));
                }
            } else if (this.#holding) {
                this.#held.push(chunk);
                passing = null;
            }
            if (passing !== null && passing.length > 0) helper.write(passing);
        });
    }

    async waitFromService(what, matches) {
        return waitFor(`the service to send the helper ${what}`, () => this.fromService.find(matches));
    }

    async waitFromHelper(what, matches) {
        return waitFor(`the helper to send ${what}`, () => this.fromHelper.find(matches));
    }

    async close() {
        for (const socket of this.#sockets) socket.destroy();
        await new Promise((resolve) => this.#server.close(resolve));
    }
}

export function ofType(type) {
    return (message) => message !== null && typeof message === "object" && message.type === type;
}

// xdotool, xwd and xev on one display.
class XDisplay {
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
            return (await this.xdotool("getwindowfocus")) === window;
        });
    }

    async type(text) {
        await this.xdotool("type", "--delay", "40", "--", text);
    }

    async key(name) {
        await this.xdotool("key", "--", name);
    }

    // A PNG of one window, or of the whole screen for "root", read with xwd.
    async screenshot(window, file) {
        const which = window === "root" ? ["-root"] : ["-id", window];
        const { stdout } = await run("xwd", ["-silent", ...which], {
            env: this.env,
            encoding: "buffer",
            maxBuffer: 64 * 1024 * 1024,
        });
        await writeFile(file, xwdToPng(stdout));
    }
}

// xwd's format: a big-endian header, the colour map, then the pixels in the image's own byte
// order. Only what Xvfb writes is read: true colour of 24 or 32 bits a pixel.
function xwdToPng(xwd) {
    const field = (index) => xwd.readUInt32BE(index * 4);
    const [headerSize, width, height, byteOrder, bitsPerPixel, bytesPerLine] = [
        field(0), field(4), field(5), field(7), field(11), field(12),
    ];
    const masks = [field(14), field(15), field(16)];
    const colours = field(19);
    if (bitsPerPixel !== 32 && bitsPerPixel !== 24) {
        throw new Error(`xwd: ${bitsPerPixel} bits a pixel is not read here`);
    }
    const pixels = headerSize + colours * 12;
    const bytes = bitsPerPixel / 8;
    const shifts = masks.map((mask) => Math.log2(mask & -mask));
    const raw = Buffer.alloc((width * 3 + 1) * height);
    for (let y = 0; y < height; ++y) {
        const row = y * (width * 3 + 1);
        for (let x = 0; x < width; ++x) {
            const at = pixels + y * bytesPerLine + x * bytes;
            const value =
                byteOrder === 0 ? xwd.readUIntLE(at, bytes) : xwd.readUIntBE(at, bytes);
            for (let c = 0; c < 3; ++c) {
                raw[row + 1 + x * 3 + c] = ((value & masks[c]) >>> 0) >>> shifts[c];
            }
        }
    }
    return png(width, height, raw);
}

const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
});

function crc32(data) {
    let c = 0xffffffff;
    for (const byte of data) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
    const length = Buffer.alloc(4);
    length.writeUInt32BE(data.length);
    const body = Buffer.concat([Buffer.from(type, "ascii"), data]);
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(body));
    return Buffer.concat([length, body, crc]);
}

// 8-bit RGB rows, each led by filter type 0.
function png(width, height, raw) {
    const header = Buffer.alloc(13);
    header.writeUInt32BE(width, 0);
    header.writeUInt32BE(height, 4);
    header.set([8, 2, 0, 0, 0], 8);
    return Buffer.concat([
        Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
        chunk("IHDR", header),
        chunk("IDAT", zlib.deflateSync(raw)),
        chunk("IEND", Buffer.alloc(0)),
    ]);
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

async function launchChromium() {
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

// Everything of one visit on one display, started by start() and ended by close().
export class Visit {
    processes = new Processes();
    customer = null;
    console = null;
    helperWindow = null;
    code = null;

    // A private Xvfb of the screen's size, the service, the helper on it, and Chromium.
    static async start({ servicePath, helperPath, screen }) {
        const visit = new Visit();
        try {
            await visit.#start({ servicePath, helperPath, screen });
        } catch (error) {
            await visit.close();
            throw error;
        }
        return visit;
    }

    async #start({ servicePath, helperPath, screen }) {
        this.screen = screen;
        this.display = new XDisplay(await startXvfb(this.processes, screen));
        const { service, url } = await startService(this.processes, servicePath);
        this.service = service;
        this.url = url;
        this.link = await HelperLink.start(url);
        this.runtimeDir = await mkdtemp(path.join(os.tmpdir(), "vornik-runtime-"));
        const env = {
            ...this.display.env,
            VORNIK_SERVER: this.link.url,
            XDG_RUNTIME_DIR: this.runtimeDir,
        };
        delete env.QT_QPA_PLATFORM;
        this.helper = this.processes.start("vornik-helper", helperPath, [], { env });
        this.browser = await launchChromium();
    }

    get customerUrl() {
        return new URL("/", this.url).href;
    }

    get consoleUrl() {
        return new URL("/tech", this.url).href;
    }

    // The customer page, on a screen of the display's size so that the helper binds to it.
    async openCustomerPage(name) {
        const context = await this.browser.newContext({
            viewport: { width: 900, height: 560 },
            screen: this.screen,
            deviceScaleFactor: 1,
        });
        this.customer = await context.newPage();
        await this.customer.goto(this.customerUrl);
        await this.customer.locator("#name").fill(name);
        const shown = this.customer.locator("#code");
        await shown.filter({ hasText: /^\d{3} \d{3}$/ }).waitFor({ timeout: stepTimeoutMs });
        const text = await shown.textContent();
        this.code = text.replace(" ", "");
        return text;
    }

    // The helper's first screen seen, then the service's messages let through: the next
    // screen is the reference number's.
    async showHelper() {
        this.helperWindow = await this.display.findWindow(helperTitle);
        await this.link.waitFromHelper("hello", ofType("hello"));
        const connecting = await this.helperHeight();
        this.link.release();
        await this.link.waitFromService("need-code", ofType("need-code"));
        await this.waitForNextScreen(connecting);
    }

    async helperHeight() {
        return (await this.display.geometry(this.helperWindow)).height;
    }

    // Every screen of the helper has a height of its own.
    async waitForNextScreen(before) {
        await waitFor("the helper's next screen", async () => (await this.helperHeight()) !== before);
    }

    async enterCode() {
        await this.display.focus(this.helperWindow);
        await this.display.type(this.code);
        await this.display.key("Return");
        await this.link.waitFromHelper(`the code ${this.code}`, (m) => ofType("code")(m) && m.code === this.code);
        this.codeScreenHeight = await this.helperHeight();
        await this.customer
            .locator("#state", { hasText: "Vornik Helper is connected" })
            .waitFor({ timeout: stepTimeoutMs });
    }

    async requestControl(techName) {
        const context = await this.browser.newContext({
            viewport: { width: 1280, height: 900 },
            deviceScaleFactor: 1,
        });
        this.console = await context.newPage();
        await this.console.goto(this.consoleUrl);
        await this.console.locator("#techName").fill(techName);
        const request = this.console.locator(`#visits button[data-code="${this.code}"]:enabled`);
        await request.waitFor({ timeout: stepTimeoutMs });
        await request.click();
        await this.link.waitFromService("the offer", (m) => ofType("offer")(m) && m.techName === techName);
        await this.waitForNextScreen(this.codeScreenHeight);
    }

    async allow() {
        await this.display.focus(this.helperWindow);
        await this.display.key("Return");
        await this.link.waitFromHelper("bind", ofType("bind"));
        const bound = await this.link.waitFromService("bound", ofType("bound"));
        await this.console.locator("#pad").waitFor({ state: "visible", timeout: stepTimeoutMs });
        return bound;
    }

    // Where a fraction of the pad lands on the display, as the helper maps it.
    static rootPoint(screen, fraction) {
        return {
            x: Math.round(fraction.x * (screen.width - 1)),
            y: Math.round(fraction.y * (screen.height - 1)),
        };
    }

    async #padPoint(fraction) {
        const box = await this.console.locator("#pad").boundingBox();
        return { x: box.x + fraction.x * box.width, y: box.y + fraction.y * box.height };
    }

    async padMove(fraction, steps = 8) {
        const at = await this.#padPoint(fraction);
        await this.console.mouse.move(at.x, at.y, { steps });
    }

    async padClick(button) {
        await this.console.mouse.down({ button });
        await this.console.mouse.up({ button });
    }

    async padPress(code) {
        await this.console.keyboard.press(code);
    }

    async padHold(code) {
        await this.console.keyboard.down(code);
    }

    async stopControl() {
        this.activeScreenHeight = await this.helperHeight();
        await this.console.locator("#stop").click();
        const unbound = await this.link.waitFromService("unbound", ofType("unbound"));
        await this.console
            .locator("#state", { hasText: "Control ended." })
            .waitFor({ timeout: stepTimeoutMs });
        await this.waitForNextScreen(this.activeScreenHeight);
        return unbound;
    }

    async quitHelper() {
        await this.display.focus(this.helperWindow);
        await this.display.key("Return");
        return waitFor("the helper to quit", () => this.helper.exit);
    }

    report() {
        return this.processes.report();
    }

    async close() {
        await this.browser?.close();
        await this.link?.close();
        await this.processes.stopAll();
        if (this.runtimeDir) await rm(this.runtimeDir, { recursive: true, force: true });
    }
}
