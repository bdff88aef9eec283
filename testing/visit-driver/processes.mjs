// The children started for a visit, with their output kept for failure messages.
import { spawn } from "node:child_process";
import { setTimeout as delay } from "node:timers/promises";

import { waitFor } from "./wait.mjs";

const stopGraceMs = 5000;

export function describeExit(exit) {
    if (exit === null) return "still running";
    if (exit.error) return `could not start: ${exit.error}`;
    return exit.signal ? `killed by ${exit.signal}` : `exited with ${exit.code}`;
}

// Stopped in reverse order, so that the helper lets go of the X server before the server goes.
export class Processes {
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

export async function waitForOutput(record, pattern) {
    return waitFor(`${record.name} to print ${pattern}`, () => {
        const found = record.output.match(pattern);
        if (found) return found;
        if (record.exit !== null) {
            throw new Error(`${record.name} ${describeExit(record.exit)}:\n${record.output}`);
        }
        return undefined;
    });
}
