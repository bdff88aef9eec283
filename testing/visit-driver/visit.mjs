// One support visit on an X display, step by step: the service, the helper driven through
// its window with xdotool and read through the accessibility bus, and the customer page and
// technician console in headless Chromium. The run command's demo and the browser end-to-end
// test share these steps and this screen layout.
import { execFileSync } from "node:child_process";
import { mkdtemp, rm, writeFile } from "node:fs/promises";
import { createRequire } from "node:module";
import os from "node:os";
import path from "node:path";

import { chromiumPath, launchChromium } from "./chromium.mjs";
import { HelperLink } from "./helper-link.mjs";
import { Processes, waitForOutput } from "./processes.mjs";
import { ScreenReader } from "./screen-reader.mjs";
import { stepTimeoutMs, waitFor } from "./wait.mjs";
import { XDisplay } from "./x-display.mjs";
import { startXvfb } from "./xvfb.mjs";

export { describeExit } from "./processes.mjs";
export { EventWindow } from "./x-display.mjs";
export { setMonitors } from "./xvfb.mjs";

// The pages' names of the protocol's messages, which the helper's and the service's match.
const protocol = createRequire(import.meta.url)("../../service/pages/protocol.js");

const helperTitle = "Vornik Helper";
const helperApplication = "vornik-helper";

export const screen = { width: 1920, height: 1080 };
// A window for the technician's pointer and keys, clear of the helper's, which Qt places at
// the top left without a window manager.
export const targetArea = { x: 1200, y: 640, width: 480, height: 270 };
// The target's middle as a fraction of the pad.
export const padTarget = {
    x: (targetArea.x + targetArea.width / 2) / (screen.width - 1),
    y: (targetArea.y + targetArea.height / 2) / (screen.height - 1),
};

export function ofType(type) {
    return (message) => message !== null && typeof message === "object" && message.type === type;
}

// A technician with a login has an account, added as an administrator would; one without
// is the service's local account, signed in by its one-time link.
async function startService(processes, servicePath, listen, technician, dir) {
    // Off loopback the service wants TLS unless told that the network is a private test one.
    const clearText = listen.startsWith("127.") ? [] : ["--clear-text-off-loopback"];
    let signInOptions = ["--local-technician", technician.name];
    if (technician.login) {
        const accounts = path.join(dir, "technicians");
        execFileSync(servicePath, ["technician", "add", technician.login, technician.name, "--accounts", accounts], {
            input: `${technician.password}\n`,
        });
        signInOptions = ["--accounts", accounts];
    }
    const service = processes.start("vornik-service", servicePath, ["--listen", listen, ...clearText, ...signInOptions]);
    const [, url] = await waitForOutput(service, /listening on (http:\/\/\S+)/);
    if (technician.login) return { service, url: new URL(url), signInUrl: null };
    const [, signIn] = await waitForOutput(service, /technician sign-in: (\S+)/);
    return { service, url: new URL(url), signInUrl: signIn };
}

// Everything of one visit on one display, started by start() and ended by close().
export class Visit {
    processes = new Processes();
    customer = null;
    console = null;
    helperWindow = null;
    code = null;

    // A private Xvfb of the screen's size, split into the monitors given, the service, the
    // helper on it, and Chromium, which shares the capture source named when asked. listen:
    // the service's address; consoleNetwork: a NetworkPair whose namespace the console's own
    // Chromium runs in; technician: { name } for the local account, or { login, name, password }
    // for an account of its own.
    static async start({
        servicePath,
        helperPath,
        screen,
        monitors = [],
        captureSource,
        listen = "127.0.0.1:0",
        consoleNetwork,
        technician = { name: "Ann" },
    }) {
        const visit = new Visit();
        try {
            await visit.#start({
                servicePath,
                helperPath,
                screen,
                monitors,
                captureSource,
                listen,
                consoleNetwork,
                technician,
            });
        } catch (error) {
            await visit.close();
            throw error;
        }
        return visit;
    }

    async #start({ servicePath, helperPath, screen, monitors, captureSource, listen, consoleNetwork, technician }) {
        this.screen = screen;
        this.technician = technician;
        this.display = new XDisplay(await startXvfb(this.processes, screen, monitors));
        this.runtimeDir = await mkdtemp(path.join(os.tmpdir(), "vornik-runtime-"));
        const { service, url, signInUrl } = await startService(
            this.processes,
            servicePath,
            listen,
            technician,
            this.runtimeDir,
        );
        this.service = service;
        this.url = url;
        this.signInUrl = signInUrl;
        this.link = await HelperLink.start(url);
        this.screenReader = await ScreenReader.start(this.processes, this.runtimeDir, helperApplication);
        const env = {
            ...this.display.env,
            ...this.screenReader.env,
            VORNIK_SERVER: this.link.url,
            XDG_RUNTIME_DIR: this.runtimeDir,
        };
        delete env.QT_QPA_PLATFORM;
        this.helper = this.processes.start("vornik-helper", helperPath, [], { env });
        // Chromium names a lone screen differently from one of several.
        const source = captureSource ?? (monitors.length > 1 ? "Screen 1" : "Entire screen");
        const onLoopback = ["127.0.0.1", "[::1]", "localhost"].includes(url.hostname);
        const secureOrigin = onLoopback ? undefined : url.origin;
        this.browser = await launchChromium({ display: this.display.name, captureSource: source, secureOrigin });
        this.consoleBrowser = this.browser;
        if (consoleNetwork !== undefined) {
            const launcher = path.join(this.runtimeDir, "chromium-in-namespace");
            const command = [...consoleNetwork.prefix, chromiumPath()].map((word) => `'${word}'`).join(" ");
            await writeFile(launcher, `#!/bin/sh\nexec ${command} "$@"\n`, { mode: 0o755 });
            this.consoleBrowser = await launchChromium({ captureSource: source, executablePath: launcher, secureOrigin });
        }
    }

    // Loopback candidates are offered only to pages allowed a camera and microphone.
    async #newContext(browser, options) {
        const context = await browser.newContext({ deviceScaleFactor: 1, ...options });
        await context.grantPermissions(["camera", "microphone"], { origin: this.url.origin });
        return context;
    }

    get customerUrl() {
        return new URL("/", this.url).href;
    }

    get consoleUrl() {
        return new URL("/tech", this.url).href;
    }

    // The customer page, on a screen of the display's size so that the helper binds to it
    // before anything is shared, or on the screen given, such as the monitor its window is on.
    async openCustomerPage(name, screen = this.screen) {
        const context = await this.#newContext(this.browser, {
            viewport: { width: 900, height: 560 },
            screen,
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
        await this.link.waitFromHelper("hello", ofType(protocol.type.hello));
        this.link.release();
        await this.link.waitFromService("need-code", ofType(protocol.type.needCode));
        await this.waitForScreen("Enter the reference number");
    }

    // Waits until the helper's window shows the screen with that headline: the screens are
    // told apart by what they say, as a person tells them apart.
    async waitForScreen(headline) {
        return this.screenReader.waitFor(`the helper to say "${headline}"`, (reading) =>
            reading.objects.some((o) => o.role === "label" && o.name === headline),
        );
    }

    async enterCode() {
        await this.display.focus(this.helperWindow);
        await this.display.type(this.code);
        // Qt hands each key to the field only once the accessibility registry has seen it,
        // but Return acts at once: it waits until the field holds the whole number.
        await this.screenReader.waitFor(`the helper's field to hold ${this.code}`, (reading) =>
            reading.objects.some((o) => o.focused && o.text.replace(/\D/g, "") === this.code),
        );
        await this.display.key("Return");
        await this.link.waitFromHelper(
            `the code ${this.code}`,
            (m) => ofType(protocol.type.code)(m) && m.code === this.code,
        );
        await this.customer
            .locator("#state", { hasText: "Vornik Helper is connected" })
            .waitFor({ timeout: stepTimeoutMs });
    }

    // Signs the console in, through the page for an account, and asks for control: the helper
    // must show the account's name.
    async requestControl() {
        const techName = this.technician.name;
        const context = await this.#newContext(this.consoleBrowser, { viewport: { width: 1280, height: 900 } });
        // The console's peer connections, kept where picturePath() can read their statistics.
        await context.addInitScript(() => {
            const Native = window.RTCPeerConnection;
            const made = [];
            window.RTCPeerConnection = class extends Native {
                constructor(...args) {
                    super(...args);
                    made.push(this);
                }
            };
            Object.defineProperty(window, "vornikPeerConnections", { value: made });
        });
        this.console = await context.newPage();
        // What the console sends the service, for tests of what its controls make of input.
        this.consoleSent = [];
        this.console.on("websocket", (socket) => {
            socket.on("framesent", ({ payload }) => {
                try {
                    this.consoleSent.push(JSON.parse(payload));
                } catch {
                    // Only text frames of JSON are the protocol's.
                }
            });
        });
        if (this.technician.login) {
            await this.console.goto(new URL("/sign-in", this.url).href);
            await this.console.locator("#login").fill(this.technician.login);
            await this.console.locator("#password").fill(this.technician.password);
            await this.console.locator("button[type=submit]").click();
        } else {
            // The one-time link signs the console in and leads on to it.
            await this.console.goto(this.signInUrl);
        }
        await this.console.locator("#signedInAs", { hasText: techName }).waitFor({ timeout: stepTimeoutMs });
        const request = this.console.locator(`#visits button[data-code="${this.code}"]:enabled`);
        await request.waitFor({ timeout: stepTimeoutMs });
        await request.click();
        await this.link.waitFromService(
            "the offer",
            (m) => ofType(protocol.type.offer)(m) && m.techName === techName,
        );
        this.techName = techName;
        await this.waitForScreen(`${techName} wants to control this computer`);
    }

    // A visit up to the technician's request on the helper: the customer page opened on
    // `screen`, the helper shown and its number entered, the console asking for control.
    async askForControl(name, screen = this.screen) {
        await this.openCustomerPage(name, screen);
        await this.showHelper();
        await this.enterCode();
        await this.requestControl();
    }

    // Then the screen shared, its picture playing on the console, and control allowed.
    async toControl(name) {
        await this.askForControl(name);
        await this.share();
        await this.waitForPicture();
        await this.allow();
    }

    async allow() {
        await this.display.focus(this.helperWindow);
        await this.display.key("Return");
        await this.link.waitFromHelper("bind", ofType(protocol.type.bind));
        const bound = await this.link.waitFromService("bound", ofType(protocol.type.bound));
        await this.console.locator("#pad").waitFor({ state: "visible", timeout: stepTimeoutMs });
        return bound;
    }

    // Where a fraction of the pad lands on the display, as the helper maps it; area: the
    // monitor the helper chose, at the screen's origin when not given.
    static rootPoint(screen, fraction, area = { x: 0, y: 0 }) {
        return {
            x: area.x + Math.round(fraction.x * (screen.width - 1)),
            y: area.y + Math.round(fraction.y * (screen.height - 1)),
        };
    }

    // "Share my screen" on the customer page; the console's picture then plays.
    async share() {
        await this.customer.locator("#share:enabled").click();
    }

    // The size of the picture the console plays, once it has a frame.
    async waitForPicture() {
        return waitFor("the console to show the customer's screen", () =>
            this.console.locator("#picture").evaluate((video) => {
                if (video.videoWidth === 0 || video.readyState < 2) return undefined;
                return { width: video.videoWidth, height: video.videoHeight };
            }),
        );
    }

    // The colours of the console's picture at fractions of it, as [red, green, blue].
    async pictureColours(fractions) {
        return this.console.locator("#picture").evaluate((video, points) => {
            const canvas = document.createElement("canvas");
            canvas.width = video.videoWidth;
            canvas.height = video.videoHeight;
            const context = canvas.getContext("2d", { willReadFrequently: true });
            context.drawImage(video, 0, 0);
            return points.map((p) => {
                const x = Math.round(p.x * (canvas.width - 1));
                const y = Math.round(p.y * (canvas.height - 1));
                return Array.from(context.getImageData(x, y, 1, 1).data.slice(0, 3));
            });
        }, fractions);
    }

    // The addresses the console's picture travels between: the console's end, the customer's.
    async picturePath() {
        return this.console.evaluate(async () => {
            const peer = window.vornikPeerConnections.at(-1);
            const stats = [...(await peer.getStats()).values()];
            const byId = new Map(stats.map((report) => [report.id, report]));
            const transport = stats.find((report) => report.type === "transport");
            const pair = byId.get(transport?.selectedCandidatePairId);
            if (pair === undefined) return null;
            return {
                local: byId.get(pair.localCandidateId)?.address,
                remote: byId.get(pair.remoteCandidateId)?.address,
            };
        });
    }

    // "Stop" on the customer page.
    async customerStop() {
        await this.customer.locator("#stop:enabled").click();
        const unbound = await this.link.waitFromService("unbound", ofType(protocol.type.unbound));
        await this.waitForScreen("You stopped control.");
        return unbound;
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
        await this.console.getByRole("button", { name: "Stop control" }).click();
        const unbound = await this.link.waitFromService("unbound", ofType(protocol.type.unbound));
        await this.console
            .locator("#state", { hasText: "Control ended." })
            .waitFor({ timeout: stepTimeoutMs });
        await this.waitForScreen(`${this.techName} stopped controlling this computer.`);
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
        if (this.consoleBrowser !== this.browser) await this.consoleBrowser?.close();
        await this.browser?.close();
        await this.link?.close();
        await this.processes.stopAll();
        if (this.runtimeDir) await rm(this.runtimeDir, { recursive: true, force: true });
    }
}
