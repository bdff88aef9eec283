// Text typed on the console arrives as written in a real text field on the customer's display,
// whose keyboard is German: pasted into "Type text…", and typed key by key by character, where
// Ctrl+A still acts as a shortcut; nothing stays held afterwards.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { test } from "node:test";

import { heldOnServer, importDriver, startVisit } from "./support.mjs";

const { TextField } = await import(new URL("../../testing/visit-driver/text-field.mjs", import.meta.url).href);

const written = "Grüße, ½ ✓ 123";

test("text typed on the console arrives as written under a German layout", async (t) => {
    const { Visit, screen, targetArea } = await importDriver();
    const visit = await startVisit(Visit, { screen });
    t.after(() => visit.close());
    try {
        // A US technician on a German keyboard: by position, Y would type "z" and - "ß".
        execFileSync("setxkbmap", ["-display", visit.display.name, "de"]);
        await visit.askForControl("Sam Weller");
        await visit.share();
        await visit.allow();
        const field = await TextField.open(visit.processes, visit.display, targetArea);
        await visit.display.focus(field.id);
        const page = visit.console;

        // By position the German layout shows: the US Y and Z trade places.
        await page.locator("#keyTarget").focus();
        let from = field.reports().length;
        await page.keyboard.press("KeyY");
        await page.keyboard.press("KeyZ");
        await page.keyboard.press("Enter");
        assert.equal(await field.waitForEntered("keys by position", from), "zy");

        from = field.reports().length;
        await page.getByRole("button", { name: "Type text…" }).click();
        await page.locator("#typeTextField").fill(`${written}\n`);
        await page.getByRole("button", { name: "Type it" }).click();
        assert.equal(await field.waitForEntered("the pasted text", from), written);

        await page.locator("#typingMode").selectOption("character");
        await page.locator("#keyTarget").focus();
        from = field.reports().length;
        await page.keyboard.type(written);
        await page.keyboard.press("Enter");
        assert.equal(await field.waitForEntered("the text typed key by key", from), written);

        // Ctrl+A takes the field's cursor to the start, where the X then goes.
        from = field.reports().length;
        await page.keyboard.type("abc");
        await page.keyboard.press("Control+KeyA");
        await page.keyboard.type("X");
        await page.keyboard.press("Enter");
        assert.equal(await field.waitForEntered("the text around Ctrl+A", from), "Xabc");

        const held = await heldOnServer(visit.display.name);
        assert.equal(held.code, 0, `the X server still holds input:\n${held.output}`);
    } catch (error) {
        error.message += `\n${visit.report()}`;
        throw error;
    }
});
