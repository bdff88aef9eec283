"use strict";

// How the picture is doing, read from the peer connection's statistics: frames a second, the
// picture's size, the round trip and the bitrate, as one short line.
const vornikPictureStats = (() => {
    // The figures of one statistics report; previous: the figures read before it, for the
    // bitrate, which the report gives only as a running count of bytes.
    function figures(reports, previous) {
        const all = [...reports.values()];
        const video = all.find((r) => r.type === "inbound-rtp" && r.kind === "video");
        if (video === undefined) return null;
        const transport = all.find((r) => r.type === "transport");
        const pair =
            reports.get(transport?.selectedCandidatePairId) ??
            all.find((r) => r.type === "candidate-pair" && r.nominated && r.state === "succeeded");
        const result = {
            time: video.timestamp,
            bytes: video.bytesReceived ?? 0,
            fps: video.framesPerSecond ?? null,
            width: video.frameWidth ?? null,
            height: video.frameHeight ?? null,
            roundTrip: pair?.currentRoundTripTime ?? null,
            bitsPerSecond: null,
        };
        if (previous !== null && result.time > previous.time && result.bytes >= previous.bytes) {
            result.bitsPerSecond = ((result.bytes - previous.bytes) * 8 * 1000) / (result.time - previous.time);
        }
        return result;
    }

    function bitrate(bits) {
        if (bits >= 1e6) return (bits / 1e6).toFixed(1) + " Mbit/s";
        return Math.round(bits / 1e3) + " kbit/s";
    }

    // The line for the figures; a figure not known yet is left out.
    function line(f) {
        if (f === null) return "";
        const parts = [];
        if (f.fps !== null) parts.push(Math.round(f.fps) + " fps");
        if (f.width !== null && f.height !== null) parts.push(f.width + "\u00d7" + f.height);
        if (f.roundTrip !== null) parts.push(Math.round(f.roundTrip * 1000) + " ms round trip");
        if (f.bitsPerSecond !== null) parts.push(bitrate(f.bitsPerSecond));
        return parts.join(" \u00b7 ");
    }

    return Object.freeze({ figures, line });
})();

// The pages' unit tests load this file in Node as well.
if (typeof module === "object") module.exports = vornikPictureStats;
