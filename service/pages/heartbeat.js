"use strict";

// A page's side of the heartbeat. Browsers cannot send WebSocket pings, so the page sends a
// small message every 2 s and the service answers each; a network that went silent without
// closing would otherwise leave the page showing a visit that is gone. After 4 intervals with
// nothing heard the socket counts as lost: `lost` runs at once, since a close on a dead link
// waits for a closing handshake that never comes.
const vornikHeartbeat = Object.freeze({
    intervalMs: 2000,
    silentIntervals: 4,

    keep(socket, lost) {
        let silentTicks = 0;
        let timer = null;
        const stop = () => {
            if (timer !== null) clearInterval(timer);
            timer = null;
        };
        socket.addEventListener("open", () => {
            timer = setInterval(() => {
                silentTicks += 1;
                if (silentTicks < this.silentIntervals) {
                    socket.send(JSON.stringify({ type: vornikProtocol.type.heartbeat }));
                    return;
                }
                stop();
                socket.close();
                lost();
            }, this.intervalMs);
        });
        socket.addEventListener("message", () => {
            silentTicks = 0;
        });
        socket.addEventListener("close", stop);
    },
});
