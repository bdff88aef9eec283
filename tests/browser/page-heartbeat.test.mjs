// The pages' heartbeat, run on a socket and timers the test plays: a message every interval
// while the service answers, the socket given up after four silent intervals.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { test } from "node:test";
import vm from "node:vm";

const pages = new URL("../../service/pages/", import.meta.url);
const protocol = createRequire(import.meta.url)("../../service/pages/protocol.js");

// The page's script with the interval timers in the test's hands.
function load() {
    const timers = [];
    const context = vm.createContext({
        vornikProtocol: protocol,
        setInterval: (tick, ms) => timers.push({ tick, ms, live: true }) - 1,
        clearInterval: (id) => {
            timers[id].live = false;
        },
    });
    vm.runInContext(readFileSync(new URL("heartbeat.js", pages), "utf8"), context);
    const heartbeat = vm.runInContext("vornikHeartbeat", context);
    const tick = () => timers.filter((t) => t.live).forEach((t) => t.tick());
    return { heartbeat, timers, tick };
}

class FakeSocket extends EventTarget {
    sent = [];
    closes = 0;
    send(text) {
        this.sent.push(JSON.parse(text));
    }
    close() {
        this.closes += 1;
    }
    emit(type) {
        this.dispatchEvent(new Event(type));
    }
}

test("sends a heartbeat each interval and gives up after four silent ones", () => {
    const { heartbeat, timers, tick } = load();
    const socket = new FakeSocket();
    let lost = 0;
    heartbeat.keep(socket, () => (lost += 1));
    assert.equal(timers.length, 0, "nothing before the socket opens");
    socket.emit("open");
    assert.equal(timers[0].ms, 2000);

    tick();
    tick();
    tick();
    assert.deepEqual(socket.sent, [{ type: "heartbeat" }, { type: "heartbeat" }, { type: "heartbeat" }]);
    assert.equal(lost, 0);
    tick();
    assert.equal(lost, 1);
    assert.equal(socket.closes, 1);
    assert.equal(socket.sent.length, 3);
    tick();
    assert.equal(lost, 1, "the timer stopped");
});

test("any message starts the silence over, and a closed socket stops the timer", () => {
    const { heartbeat, timers, tick } = load();
    const socket = new FakeSocket();
    let lost = 0;
    heartbeat.keep(socket, () => (lost += 1));
    socket.emit("open");
    for (let i = 0; i < 20; i += 1) {
        tick();
        tick();
        tick();
        socket.emit("message");
    }
    assert.equal(lost, 0);
    socket.emit("close");
    assert.equal(timers[0].live, false);
});
