// Waiting for something to become true, polled, with a deadline long enough for the
// sanitizer builds, which start several times slower.
import { setTimeout as delay } from "node:timers/promises";

export const stepTimeoutMs = 30000;
const pollMs = 50;

// Polls until check() returns something other than undefined, null or false.
export async function waitFor(what, check, timeoutMs = stepTimeoutMs) {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
        const value = await check();
        if (value !== undefined && value !== null && value !== false) return value;
        if (Date.now() > deadline) throw new Error(`timed out after ${timeoutMs} ms waiting for ${what}`);
        await delay(pollMs);
    }
}
