// The proxy that watches the helper's socket: messages of either direction pass whole and
// unchanged, however they are framed, and the service's wait until the link releases them.
import assert from "node:assert/strict";
import { once } from "node:events";
import { createRequire } from "node:module";
import { test } from "node:test";

const visitFolder = new URL("../../testing/visit-driver/", import.meta.url);
const { WebSocket, WebSocketServer } = createRequire(new URL("package.json", visitFolder))("ws");
const { HelperLink } = await import(new URL("helper-link.mjs", visitFolder).href);
const { waitFor } = await import(new URL("wait.mjs", visitFolder).href);

// Each socket's received messages as text, in order.
function collect(socket) {
    const texts = [];
    socket.on("message", (data) => texts.push(data.toString("utf8")));
    return texts;
}

// Sends the parts as one message: every part a frame of its own, the last one final.
function sendFragmented(socket, parts) {
    parts.forEach((part, index) => socket.send(part, { fin: index === parts.length - 1 }));
}

const large = JSON.stringify({ type: "pointer", pad: "x".repeat(200 * 1024) });
const fragmented = ['{"type":"code",', '"code":"123', '456","n":[1,2,3]}'];

test("the helper link passes large and fragmented messages whole and holds the service's back", async (t) => {
    const service = new WebSocketServer({ host: "127.0.0.1", port: 0, path: "/ws/helper" });
    await once(service, "listening");
    t.after(() => service.close());
    const serviceSide = new Promise((resolve) => service.once("connection", resolve));
    const link = await HelperLink.start(`http://127.0.0.1:${service.address().port}`);
    t.after(() => link.close());

    const helper = new WebSocket(link.url);
    const atHelper = collect(helper);
    await once(helper, "open");
    t.after(() => helper.terminate());
    const toService = await serviceSide;
    const atService = collect(toService);

    await t.test("the service's messages wait for release", async () => {
        toService.send('{"type":"need-code"}');
        await link.waitFromService("need-code", (m) => m.type === "need-code");
        helper.send('{"type":"hello"}');
        await waitFor("the service to get hello", () => atService.length === 1);
        assert.deepEqual(atHelper, []);
        link.release();
        await waitFor("the helper to get need-code", () => atHelper.length === 1);
        assert.equal(atHelper[0], '{"type":"need-code"}');
    });

    const rows = [
        { what: "a 200 KiB message from the helper", from: "helper", parts: [large] },
        { what: "a message in three frames from the helper", from: "helper", parts: fragmented },
        { what: "a 200 KiB message from the service", from: "service", parts: [large] },
        { what: "a message in three frames from the service", from: "service", parts: fragmented },
    ];
    for (const row of rows) {
        await t.test(row.what, async () => {
            const [sender, received, kept] =
                row.from === "helper"
                    ? [helper, atService, link.fromHelper]
                    : [toService, atHelper, link.fromService];
            const before = received.length;
            const keptBefore = kept.length;
            sendFragmented(sender, row.parts);
            await waitFor(`${row.what} to arrive`, () => received.length > before);
            const whole = row.parts.join("");
            assert.equal(received.length, before + 1);
            assert.equal(received[before], whole);
            assert.deepEqual(kept.slice(keptBefore), [JSON.parse(whole)]);
        });
    }
});
