// A whole visit: the customer page's number typed into the helper's window, control requested
// in the console and allowed in the helper, the pad's pointer and keys arriving in a window on
// the helper's display, then "Stop control" ending it with nothing left held.
import assert from "node:assert/strict";
import path from "node:path";
import { test } from "node:test";

import { heldOnServer, importDriver, near, setting, startVisit } from "./support.mjs";

function overlaps(a, b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Signed in through the page with an account of its own: the helper offers the account's name.
test("reloading the customer page ends control as a reload", async (t) => {
    const { Visit, ofType, screen } = await importDriver();
    const technician = { login: "ann", name: "Ann Weller", password: "correct horse battery" };
    const visit = await startVisit(Visit, { screen, technician });
    t.after(() => visit.close());
    try {
        await visit.askForControl("Sam Weller");
        assert.equal(visit.link.fromService.find(ofType("offer")).techName, "Ann Weller");
        await visit.allow();
        await visit.customer.reload();
        const unbound = await visit.link.waitFromService("unbound", ofType("unbound"));
        assert.deepEqual(unbound, { type: "unbound", reason: "customer-reloaded" });
        await visit.console
            .locator("#state", { hasText: "Control ended. The customer closed the Vornik page." })
            .waitFor();
    } catch (error) {
        error.message += `\n${visit.report()}`;
        throw error;
    }
});

test("a technician controls the visit from the console and stops it", async (t) => {
    const { EventWindow, Visit, ofType, padTarget, screen, targetArea, waitFor } = await importDriver();
    const updatePages = process.env.VORNIK_UPDATE_PAGE_SCREENSHOTS === "1";
    const pagesDir = setting("VORNIK_PAGES_DIR");

    const visit = await startVisit(Visit, { screen });
    t.after(() => visit.close());
    try {
        const shown = await visit.openCustomerPage("Sam Weller");
        assert.match(shown, /^\d{3} \d{3}$/);
        if (updatePages) {
            await visit.customer.screenshot({ path: path.join(pagesDir, "customer.png") });
        }

        await visit.showHelper();
        await visit.enterCode();

        await visit.requestControl();
        const offer = visit.link.fromService.find(ofType("offer"));
        assert.equal(offer.customer, "Sam Weller");
        assert.equal(offer.code, visit.code);
        await visit.customer
            .locator("#state", { hasText: "Ann asks to control this computer" })
            .waitFor();
        await visit.share();
        assert.deepEqual(await visit.waitForPicture(), screen);

        const bound = await visit.allow();
        // The shared picture has the display's size, so the helper binds to that display.
        assert.deepEqual(bound.screen, screen);
        await visit.customer.locator("#state", { hasText: "Ann is controlling this computer" }).waitFor();

        const helperArea = await visit.display.geometry(visit.helperWindow);
        assert.ok(
            !overlaps(helperArea, targetArea),
            `the helper's window ${JSON.stringify(helperArea)} covers the test window's place`,
        );
        const target = await EventWindow.open(visit.processes, visit.display, targetArea);
        await visit.display.focus(target.id);

        await visit.padMove({ x: 0.1, y: 0.1 });
        await visit.padMove(padTarget);
        const expected = Visit.rootPoint(screen, padTarget);
        await target.waitForEvent(`the pointer at ${JSON.stringify(expected)}`, (e) => {
            return e.type === "MotionNotify" && near(e.root, expected);
        });
        await visit.padClick("left");
        await visit.padClick("right");
        await visit.padPress("KeyH");
        await visit.padPress("KeyI");
        await target.waitForEvent("the key i let go", (e) => e.type === "KeyRelease" && e.keysym === "i");
        const pressesAndReleases = target
            .events()
            .filter((e) => /^(Button|Key)(Press|Release)$/.test(e.type))
            .map((e) => `${e.type} ${e.keysym ?? e.button}`);
        assert.deepEqual(pressesAndReleases, [
            "ButtonPress 1",
            "ButtonRelease 1",
            "ButtonPress 3",
            "ButtonRelease 3",
            "KeyPress h",
            "KeyRelease h",
            "KeyPress i",
            "KeyRelease i",
        ]);
        for (const e of target.events().filter((e) => e.type.startsWith("Button"))) {
            assert.ok(near(e.root, expected), `${e.type} at ${JSON.stringify(e.root)}, not at the pad's point`);
        }

        // The helper reports the local pointer back, and the console shows it.
        const pointer = visit.console.locator("#pointer");
        await pointer.waitFor({ state: "visible" });
        let shownAt = null;
        await waitFor(`the console to show the pointer at ${JSON.stringify(padTarget)}`, async () => {
            shownAt = await pointer.evaluate((p) => [parseFloat(p.style.left), parseFloat(p.style.top)]);
            return Math.abs(shownAt[0] - padTarget.x * 100) < 0.5 && Math.abs(shownAt[1] - padTarget.y * 100) < 0.5;
        }).catch((error) => {
            error.message += `; it shows it at ${shownAt}%`;
            throw error;
        });
        if (updatePages) {
            await visit.console.screenshot({ path: path.join(pagesDir, "console.png"), fullPage: true });
        }

        // A key still held when the technician stops must not stay down.
        await visit.padHold("ShiftLeft");
        await target.waitForEvent("Shift pressed", (e) => e.type === "KeyPress" && e.keysym === "Shift_L");
        const unbound = await visit.stopControl();
        assert.deepEqual(unbound, { type: "unbound", reason: "tech-stopped" });
        await target.waitForEvent("Shift let go", (e) => e.type === "KeyRelease" && e.keysym === "Shift_L");
        await visit.customer.locator("#state", { hasText: "The technician stopped control." }).waitFor();
        const held = await heldOnServer(visit.display.name);
        assert.equal(held.code, 0, `the X server still holds input:\n${held.output}`);
        assert.equal(visit.helper.exit, null, "the helper ended instead of showing its ended screen");

        // Return takes the ended screen's default button, Quit.
        const exit = await visit.quitHelper();
        assert.deepEqual(exit, { code: 0, signal: null });
    } catch (error) {
        error.message += `\n${visit.report()}`;
        throw error;
    }
});
