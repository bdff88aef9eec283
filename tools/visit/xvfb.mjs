// A private X server on a free display number, which Xvfb itself picks and reports.
import { describeExit } from "./processes.mjs";
import { waitFor } from "./wait.mjs";

export async function startXvfb(processes, { width, height }) {
    const xvfb = processes.start(
        "Xvfb",
        "Xvfb",
        ["-displayfd", "3", "-screen", "0", `${width}x${height}x24`, "-noreset", "-nolisten", "tcp"],
        { stdio: ["ignore", "ignore", "pipe", "pipe"] },
    );
    let reported = "";
    xvfb.child.stdio[3].setEncoding("utf8");
    xvfb.child.stdio[3].on("data", (text) => {
        reported += text;
    });
    const number = await waitFor("Xvfb to report its display", () => {
        if (/^\d+\n/.test(reported)) return reported.trim();
        if (xvfb.exit !== null) throw new Error(`Xvfb ${describeExit(xvfb.exit)}:\n${xvfb.output}`);
        return undefined;
    });
    return `:${number}`;
}
