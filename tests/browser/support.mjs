// What the browser tests share: their settings from ctest, the visit driver, and readings of
// where things landed on the X server.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { existsSync } from "node:fs";

const visitFolder = new URL("../../testing/visit-driver/", import.meta.url);

// The driver's modules; its packages come from npm ci, and a missing one is named rather than
// left to the module loader's message.
export async function importDriver() {
    for (const name of ["playwright-core", "ws", "pngjs"]) {
        assert.ok(
            existsSync(new URL(`node_modules/${name}`, visitFolder)),
            `${name} is missing: run npm ci --prefix testing/visit-driver`,
        );
    }
    const load = (name) => import(new URL(name, visitFolder).href);
    return {
        ...(await load("visit.mjs")),
        ...(await load("x-display.mjs")),
        ...(await load("wait.mjs")),
        ...(await load("network-pair.mjs")),
        ...(await load("chromium.mjs")),
        ...(await load("processes.mjs")),
        ...(await load("wayland-desktop.mjs")),
    };
}

export function setting(name) {
    const value = process.env[name];
    assert.ok(value, `${name} is not set: run this test through ctest (ctest -R browser)`);
    return value;
}

// A visit of the service and the helper that ctest built; options as Visit.start takes them.
export async function startVisit(Visit, options) {
    return Visit.start({
        servicePath: setting("VORNIK_SERVICE"),
        helperPath: setting("VORNIK_HELPER"),
        ...options,
    });
}

export function near(a, b) {
    return a !== null && Math.abs(a.x - b.x) <= 2 && Math.abs(a.y - b.y) <= 2;
}

// Whether the X server still holds a key or button down.
export function heldOnServer(display) {
    return new Promise((resolve) => {
        const env = { ...process.env, DISPLAY: display };
        execFile(setting("VORNIK_HELD_PROBE"), [], { env }, (error, stdout, stderr) => {
            resolve({ code: error ? error.code : 0, output: stdout + stderr });
        });
    });
}
