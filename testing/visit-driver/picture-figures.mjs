// Measures the screen picture in one visit: the time from "Share my screen" to the first
// frame on the console, the frames per second and bitrate the console receives of a 1920×1080
// monitor beside the primary one while it changes all the time, and the time from a change on
// the customer's screen to its pixels on the console. Usage:
// node picture-figures.mjs SERVICE HELPER [CODEC], where CODEC (such as VP8) is put first in
// the customer page's codec preferences instead of its own choice.
import { execFile } from "node:child_process";
import { promisify } from "node:util";

import { Visit } from "./visit.mjs";

const run = promisify(execFile);

const [servicePath, helperPath, codec] = process.argv.slice(2);
if (!servicePath || !helperPath) {
    console.error("usage: node picture-figures.mjs SERVICE HELPER [CODEC]");
    process.exit(2);
}

const screen = { width: 3200, height: 1080 };
const monitors = [
    { name: "left", x: 0, y: 0, width: 1280, height: 800, primary: true },
    { name: "right", x: 1280, y: 0, width: 1920, height: 1080 },
];
const frameSeconds = 10;
const changes = 30;
const colours = ["#d02020", "#20b040", "#2040d0", "#e0e0e0"];

function percentile(values, p) {
    const sorted = [...values].sort((a, b) => a - b);
    return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
}

const visit = await Visit.start({ servicePath, helperPath, screen, monitors, captureSource: "Screen 2" });
const paint = (colour) => run("xsetroot", ["-solid", colour], { env: visit.display.env });
try {
    await paint(colours[3]);
    // The page's window is on the primary monitor, whose size the browser takes as its screen's.
    await visit.askForControl("Sam Weller", { width: monitors[0].width, height: monitors[0].height });
    if (codec !== undefined) {
        await visit.customer.evaluate((wanted) => {
            const prefer = RTCRtpTransceiver.prototype.setCodecPreferences;
            RTCRtpTransceiver.prototype.setCodecPreferences = function (codecs) {
                const first = (c) => (c.mimeType === `video/${wanted}` ? 0 : 1);
                return prefer.call(this, [...codecs].sort((a, b) => first(a) - first(b)));
            };
        }, codec);
    }

    // Both clocks are this machine's: the click's time on the customer page, the first
    // frame's on the console.
    const firstFrame = visit.console.evaluate(
        () =>
            new Promise((resolve) => {
                document.getElementById("picture").addEventListener("loadeddata", () => resolve(Date.now()), {
                    once: true,
                });
            }),
    );
    await visit.customer.evaluate(() => {
        document.getElementById("share").addEventListener("click", () => {
            window.sharePressedAt = Date.now();
        });
    });
    await visit.share();
    const shownAt = await firstFrame;
    const pressedAt = await visit.customer.evaluate(() => window.sharePressedAt);
    const size = await visit.waitForPicture();
    console.log(`Share to first frame on the console: ${shownAt - pressedAt} ms (picture ${size.width}×${size.height})`);

    // Frames the console plays while the screen changes 60 times a second, or as often as
    // xsetroot can when it is slower.
    let painting = true;
    let painted = 0;
    const paintingSince = Date.now();
    const painter = (async () => {
        for (; painting; ++painted) {
            const due = paintingSince + (painted * 1000) / 60;
            await new Promise((resolve) => setTimeout(resolve, Math.max(0, due - Date.now())));
            await paint(colours[painted % 2]);
        }
    })();
    const played = await visit.console.evaluate(async (seconds) => {
        const video = document.getElementById("picture");
        const received = async () => {
            const stats = [...(await window.vornikPeerConnections.at(-1).getStats()).values()];
            const inbound = stats.find((report) => report.type === "inbound-rtp" && report.kind === "video");
            const codecName = stats.find((report) => report.id === inbound?.codecId)?.mimeType;
            return { bytes: inbound?.bytesReceived ?? 0, codecName };
        };
        const before = await received();
        let frames = 0;
        let width = 0;
        let height = 0;
        const start = performance.now();
        await new Promise((resolve) => {
            const count = (now, meta) => {
                frames += 1;
                width = meta.width;
                height = meta.height;
                if (now - start < seconds * 1000) video.requestVideoFrameCallback(count);
                else resolve();
            };
            video.requestVideoFrameCallback(count);
        });
        const elapsed = (performance.now() - start) / 1000;
        const after = await received();
        const kbps = ((after.bytes - before.bytes) * 8) / elapsed / 1000;
        return { fps: frames / elapsed, width, height, kbps, codecName: after.codecName };
    }, frameSeconds);
    painting = false;
    await painter;
    const changesPerSecond = painted / ((Date.now() - paintingSince) / 1000);
    console.log(
        `Frames per second on the console over ${frameSeconds} s of constant change: ${played.fps.toFixed(1)} ` +
            `(frames of ${played.width}×${played.height}, ${played.codecName}, ${played.kbps.toFixed(0)} kbit/s; ` +
            `the screen changed ${changesPerSecond.toFixed(0)} times a second)`,
    );

    // One pixel of the picture watched frame by frame until it shows the new colour.
    const latencies = [];
    for (let i = 0; i < changes; ++i) {
        const colour = colours[i % colours.length];
        const rgb = [1, 3, 5].map((at) => Number.parseInt(colour.slice(at, at + 2), 16));
        const seen = visit.console.evaluate(
            (wanted) =>
                new Promise((resolve) => {
                    const video = document.getElementById("picture");
                    const canvas = document.createElement("canvas");
                    canvas.width = 1;
                    canvas.height = 1;
                    const context = canvas.getContext("2d", { willReadFrequently: true });
                    const look = () => {
                        context.drawImage(video, video.videoWidth / 2, video.videoHeight / 2, 1, 1, 0, 0, 1, 1);
                        const pixel = context.getImageData(0, 0, 1, 1).data;
                        if (wanted.every((value, c) => Math.abs(value - pixel[c]) <= 24)) resolve(Date.now());
                        else video.requestVideoFrameCallback(look);
                    };
                    video.requestVideoFrameCallback(look);
                }),
            rgb,
        );
        // The watcher is armed before the change; a frame of the old colour comes first.
        await visit.console.evaluate(() => new Promise((resolve) => requestAnimationFrame(resolve)));
        const changedAt = Date.now();
        await paint(colour);
        latencies.push((await seen) - changedAt);
    }
    console.log(
        `Change on the customer's screen to its pixels on the console, ${changes} changes: ` +
            `median ${percentile(latencies, 50)} ms, p90 ${percentile(latencies, 90)} ms, ` +
            `max ${Math.max(...latencies)} ms`,
    );
} catch (error) {
    console.error(`${error.message}\n${visit.report()}`);
    process.exitCode = 1;
} finally {
    await visit.close();
}
