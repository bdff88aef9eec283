// The customer page in the customer's language, in a real Chromium told which languages its
// user reads: the page's texts, its lang and dir, and the reference number left to right.
import assert from "node:assert/strict";
import path from "node:path";
import { after, before, test } from "node:test";

import { setting } from "./support.mjs";

const visitFolder = new URL("../../testing/visit-driver/", import.meta.url);
const { Processes, waitForOutput } = await import(new URL("processes.mjs", visitFolder).href);
const { launchChromium } = await import(new URL("chromium.mjs", visitFolder).href);

const processes = new Processes();
let browser;
let customerUrl;
let signInUrl;

before(async () => {
    const service = processes.start("vornik-service", setting("VORNIK_SERVICE"), ["--listen", "127.0.0.1:0"]);
    const [, url] = await waitForOutput(service, /listening on (http:\/\/\S+)/);
    customerUrl = new URL("/", url).href;
    [, signInUrl] = await waitForOutput(service, /technician sign-in: (\S+)/);
    browser = await launchChromium({ captureSource: "Entire screen" });
});

after(async () => {
    await browser?.close();
    await processes.stopAll();
});

// The page as a browser whose languages are `languages`, once the service gave it a number.
async function openPage(t, languages) {
    const context = await browser.newContext({ locale: languages[0], viewport: { width: 900, height: 560 } });
    t.after(() => context.close());
    await context.addInitScript((list) => {
        Object.defineProperty(navigator, "languages", { get: () => list });
    }, languages);
    const page = await context.newPage();
    await page.goto(customerUrl);
    await page.locator("#code").filter({ hasText: /^\d{3} \d{3}$/ }).waitFor();
    return page;
}

async function shown(page) {
    return page.evaluate(() => ({
        lang: document.documentElement.lang,
        dir: document.documentElement.dir,
        title: document.title,
        heading: document.querySelector("h1").textContent,
        share: document.getElementById("share").textContent,
        placeholder: document.getElementById("name").placeholder,
        codeDirection: getComputedStyle(document.getElementById("code")).direction,
    }));
}

test("the page speaks the first of the browser's languages that it has, English otherwise", async (t) => {
    const rows = [
        { languages: ["de-DE", "en"], lang: "de", heading: "Vornik-Supportbesuch" },
        { languages: ["de-AT"], lang: "de", heading: "Vornik-Supportbesuch" },
        { languages: ["ja", "fr-CA", "de"], lang: "fr", heading: "Visite d’assistance Vornik" },
        { languages: ["es-MX"], lang: "es", heading: "Visita de asistencia de Vornik" },
        { languages: ["pt"], lang: "pt-BR", heading: "Visita de suporte Vornik" },
        { languages: ["pl-PL"], lang: "pl", heading: "Wizyta pomocy Vornik" },
        { languages: ["ja", "zh"], lang: "en", heading: "Vornik support visit" },
        { languages: ["en-GB", "de"], lang: "en", heading: "Vornik support visit" },
    ];
    for (const row of rows) {
        const page = await openPage(t, row.languages);
        const seen = await shown(page);
        assert.equal(seen.lang, row.lang, row.languages.join(","));
        assert.equal(seen.dir, "ltr", row.languages.join(","));
        assert.equal(seen.heading, row.heading, row.languages.join(","));
        assert.equal(seen.title, row.heading, row.languages.join(","));
    }
});

// The README's pictures are retaken only when asked, so that a test run leaves the tree as it was.
async function retakePicture(page, name) {
    if (process.env.VORNIK_UPDATE_PAGE_SCREENSHOTS !== "1") return;
    await page.screenshot({ path: path.join(setting("VORNIK_PAGES_DIR"), name) });
}

test("a German browser reads the customer page in German", async (t) => {
    const page = await openPage(t, ["de-DE"]);
    const seen = await shown(page);
    assert.equal(seen.share, "Meinen Bildschirm teilen");
    assert.equal(seen.placeholder, "Kunde");
    await page
        .locator("#state", { hasText: "Warten auf Vornik Helper. Geben Sie dort die Nummer oben ein." })
        .waitFor();
    await retakePicture(page, "customer-de.png");

    // The console stays English and names the customer's language in its list.
    const code = await page.locator("#code").textContent();
    const consoleContext = await browser.newContext({ locale: "en-US" });
    t.after(() => consoleContext.close());
    const consolePage = await consoleContext.newPage();
    await consolePage.goto(signInUrl);
    const item = consolePage.locator("#visits li", { has: consolePage.locator(".number", { hasText: code }) });
    await item.locator(".language", { hasText: /^German$/ }).waitFor();
});

test("an Arabic browser gets the page right to left with the number left to right", async (t) => {
    const page = await openPage(t, ["ar-EG"]);
    const seen = await shown(page);
    assert.equal(seen.lang, "ar");
    assert.equal(seen.dir, "rtl");
    assert.equal(seen.heading, "زيارة دعم Vornik");
    assert.equal(seen.codeDirection, "ltr");
    // The first group is drawn left of the second.
    const [first, second] = await page.evaluate(() => {
        const code = document.getElementById("code").firstChild;
        const range = document.createRange();
        const at = (index) => {
            range.setStart(code, index);
            range.setEnd(code, index + 1);
            return range.getBoundingClientRect().left;
        };
        return [at(0), at(4)];
    });
    assert.ok(first < second, `first group at ${first}, second at ${second}`);
    await retakePicture(page, "customer-ar.png");
});
