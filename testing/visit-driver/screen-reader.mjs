// The helper's window read as a screen reader reads it: a private session bus with the
// accessibility bus's launcher, and screen_reader.py answering each reading through it.
import { writeFile } from "node:fs/promises";
import path from "node:path";
import { createInterface } from "node:readline";

import { describeExit, waitForOutput } from "./processes.mjs";
import { stepTimeoutMs } from "./wait.mjs";

// How often a waiting reader asks for a reading besides those the window's changes bring.
const askAgainMs = 1000;

// Only what this bus needs: no service starts on demand, so nothing of the machine's own
// session joins it.
function sessionBusConfig(socketFolder) {
    return `<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=${socketFolder}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
`;
}

// The machine's environment without anything that leads to the user's own session.
function isolatedEnvironment(runtimeDir) {
    const env = { ...process.env, XDG_RUNTIME_DIR: runtimeDir, GSETTINGS_BACKEND: "memory" };
    for (const name of ["DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS"]) {
        delete env[name];
    }
    return env;
}

// What a screen reader says of an object: "push button: Allow".
export function spoken(object) {
    return `${object.role}: ${object.name}`;
}

export class ScreenReader {
    #reader;
    #ready;
    #waiters = new Set();
    last = null;

    // Starts the buses and the reader among `processes`, with their sockets in runtimeDir, for
    // the application of that name; it is to run with env added to its environment.
    static async start(processes, runtimeDir, application) {
        const config = path.join(runtimeDir, "session-bus.conf");
        await writeFile(config, sessionBusConfig(runtimeDir));
        const isolated = isolatedEnvironment(runtimeDir);
        const bus = processes.start(
            "session bus",
            "dbus-daemon",
            ["--nofork", "--print-address", `--config-file=${config}`],
            { env: isolated },
        );
        const [address] = await waitForOutput(bus, /^unix:\S+$/m);
        const onBus = { ...isolated, DBUS_SESSION_BUS_ADDRESS: address };
        processes.start("accessibility bus launcher", "/usr/libexec/at-spi-bus-launcher", [], { env: onBus });
        const script = new URL("screen_reader.py", import.meta.url).pathname;
        // The system's Python, which has the GObject bindings.
        const reader = processes.start("screen reader", "/usr/bin/python3", [script, application], {
            env: onBus,
            stdio: ["pipe", "pipe", "pipe"],
            inReport: false,
        });
        const screenReader = new ScreenReader(reader, address);
        await screenReader.#ready;
        return screenReader;
    }

    constructor(reader, address) {
        this.#reader = reader;
        this.address = address;
        // A reader that ended is reported by its exit, not by the pipe's error.
        reader.child.stdin.on("error", () => {});
        const lines = createInterface({ input: reader.child.stdout });
        this.#ready = new Promise((resolve, reject) => {
            lines.once("line", (line) => (line === "ready" ? resolve() : reject(new Error(line))));
            reader.ended.then(() => reject(this.#ended("to be ready")));
        });
        lines.on("line", (line) => {
            if (line === "ready") return;
            this.last = JSON.parse(line);
            for (const waiter of [...this.#waiters]) waiter.reading(this.last);
        });
        reader.ended.then(() => {
            for (const waiter of [...this.#waiters]) waiter.ended();
        });
    }

    // What a program read by this reader adds to its environment.
    get env() {
        return { DBUS_SESSION_BUS_ADDRESS: this.address, QT_LINUX_ACCESSIBILITY_ALWAYS_ON: "1" };
    }

    #ended(what) {
        const exit = describeExit(this.#reader.exit);
        return new Error(`the screen reader ${exit} waiting ${what}:\n${this.#reader.output}`);
    }

    // Waits until a reading of the application's showing window satisfies `check`, and returns
    // it: { window: { role, name }, objects: [{ role, name, text, focused }] } in reading
    // order. Readings come when the window changes, and one at once: only those after the
    // call count. A reading is also asked for now and then, in case a toolkit leaves a change
    // unannounced.
    waitFor(what, check, timeoutMs = stepTimeoutMs) {
        return new Promise((resolve, reject) => {
            const ask = () => this.#reader.child.stdin.write("\n");
            const waiter = {
                reading: (reading) => {
                    if (reading.window === null || !check(reading)) return;
                    done();
                    resolve(reading);
                },
                ended: () => {
                    done();
                    reject(this.#ended(`for ${what}`));
                },
            };
            const deadline = setTimeout(() => {
                done();
                const read = this.describe(this.last);
                reject(new Error(`timed out after ${timeoutMs} ms waiting for ${what}; the window last read: ${read}`));
            }, timeoutMs);
            const again = setInterval(ask, askAgainMs);
            const done = () => {
                clearTimeout(deadline);
                clearInterval(again);
                this.#waiters.delete(waiter);
            };
            if (this.#reader.exit !== null) {
                waiter.ended();
                return;
            }
            this.#waiters.add(waiter);
            ask();
        });
    }

    // A reading as a person would hear it, for failure messages.
    describe(reading) {
        if (reading === null || reading.window === null) return "no window";
        const objects = reading.objects.map((o) => spoken(o) + (o.text ? ` [${o.text}]` : ""));
        return [spoken(reading.window), ...objects].join(" | ");
    }
}
