"use strict";

// The screen picture's peer connection as both pages build it: the ICE servers the service
// names, and candidates sent and applied as "signal" messages.
const vornikPeer = Object.freeze({
    iceServers(list) {
        if (!Array.isArray(list)) return [];
        return list
            .filter((entry) => typeof entry === "string" && /^(stuns?|turns?):/.test(entry))
            .map((urls) => ({ urls }));
    },

    // Sends the candidates the connection finds for as long as it is the page's current one.
    sendCandidates(connection, isCurrent, send) {
        connection.addEventListener("icecandidate", (event) => {
            if (!isCurrent() || event.candidate === null || event.candidate.candidate === "") return;
            send({
                type: vornikProtocol.type.signal,
                kind: "candidate",
                candidate: event.candidate.candidate,
                mid: event.candidate.sdpMid,
                index: event.candidate.sdpMLineIndex,
            });
        });
    },

    addCandidate(connection, message) {
        return connection.addIceCandidate({
            candidate: message.candidate,
            sdpMid: typeof message.mid === "string" ? message.mid : null,
            sdpMLineIndex: Number.isInteger(message.index) ? message.index : null,
        });
    },
});
