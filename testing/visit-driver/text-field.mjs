// A Tk text field on the X display, and what it reports of its text (text_field.py).
import { fileURLToPath } from "node:url";

import { waitForOutput } from "./processes.mjs";
import { waitFor } from "./wait.mjs";

const script = fileURLToPath(new URL("text_field.py", import.meta.url));

export class TextField {
    static async open(processes, display, area) {
        const geometry = `${area.width}x${area.height}+${area.x}+${area.y}`;
        const tk = processes.start("text field", "python3", [script, geometry], { env: display.env });
        await waitForOutput(tk, /"ready": true/);
        return new TextField(tk, await display.findWindow("vornik-text-field"));
    }

    constructor(tk, id) {
        this.tk = tk;
        this.id = id;
    }

    // Every report so far, in order.
    reports() {
        // The last piece is a line still being written, or nothing.
        const lines = this.tk.output.split("\n").slice(0, -1);
        return lines
            .filter((line) => line.startsWith("{"))
            .map((line) => JSON.parse(line));
    }

    // The text entered with Return after the field had `from` reports.
    async waitForEntered(what, from) {
        return waitFor(`the text field to get ${what}`, () =>
            this.reports()
                .slice(from)
                .find((report) => "entered" in report),
        ).then((report) => report.entered);
    }
}
