// The technician's browser in a network namespace of its own, reaching the service at an
// address of a veth pair: the console's page, its socket and the screen picture all cross a
// real network interface, and the visit works as on one machine.
import assert from "node:assert/strict";
import { test } from "node:test";

import { importDriver, near, startVisit } from "./support.mjs";

const screen = { width: 1600, height: 1000 };
const colourArea = { x: 200, y: 600, width: 400, height: 250 };
const colour = "#e0a020";
const targetArea = { x: 900, y: 500, width: 400, height: 300 };

function middle(area) {
    return { x: area.x + Math.floor(area.width / 2), y: area.y + Math.floor(area.height / 2) };
}

function fraction(point) {
    return { x: point.x / (screen.width - 1), y: point.y / (screen.height - 1) };
}

const { EventWindow, NetworkPair, Visit, openColourWindow, waitFor } = await importDriver();
const skip = (await NetworkPair.available()) ? false : "making a network namespace needs root and iproute2";

test("the console in another network namespace sees and controls the visit", { skip }, async (t) => {
    const network = await NetworkPair.create();
    t.after(() => network.close());
    const visit = await startVisit(Visit, { screen, listen: `${network.outerAddress}:0`, consoleNetwork: network });
    t.after(() => visit.close());
    try {
        assert.equal(visit.url.hostname, network.outerAddress);
        await openColourWindow(visit.processes, visit.display, colourArea, colour);
        const target = await EventWindow.open(visit.processes, visit.display, targetArea);

        await visit.askForControl("Sam Weller");
        await visit.share();
        assert.deepEqual(await visit.waitForPicture(), screen);

        const [onServer] = await visit.display.colours([middle(colourArea)]);
        await waitFor(`the picture to show ${JSON.stringify(onServer)}`, async () => {
            const [seen] = await visit.pictureColours([fraction(middle(colourArea))]);
            return seen.every((value, c) => Math.abs(value - onServer[c]) <= 24);
        });
        // The picture comes to the console's end of the pair, not over loopback.
        const path = await visit.picturePath();
        assert.deepEqual(path, { local: network.innerAddress, remote: network.outerAddress });

        await visit.allow();
        await visit.display.focus(target.id);
        const clicked = middle(targetArea);
        await visit.padMove(fraction(clicked));
        await visit.padClick("left");
        const press = await target.waitForEvent("a click", (e) => e.type === "ButtonPress");
        assert.ok(near(press.root, clicked), `the click landed at ${JSON.stringify(press.root)}`);
        const unbound = await visit.stopControl();
        assert.deepEqual(unbound, { type: "unbound", reason: "tech-stopped" });
    } catch (error) {
        error.message += `\n${visit.report()}`;
        throw error;
    }
});
