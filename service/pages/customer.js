"use strict";

(() => {
    const { type, reason } = vornikProtocol;
    const texts = vornikCustomerTexts;
    const codeView = document.getElementById("code");
    const nameField = document.getElementById("name");
    const stateView = document.getElementById("state");
    const shareButton = document.getElementById("share");
    const stopButton = document.getElementById("stop");
    const attachedView = document.getElementById("attached");
    const refusedView = document.getElementById("refused");

    const reasons = Object.fromEntries(
        Object.entries(texts.reasons).map(([name, sentence]) => [reason[name], sentence]),
    );

    const url = new URL("/ws/customer", location.href);
    url.protocol = url.protocol === "https:" ? "wss:" : "ws:";
    const socket = new WebSocket(url);
    let ended = false;
    let attached = false;

    // The shared screen, and the connection that carries it to the technician's console
    // once a technician takes part in the visit.
    let shared = null;
    let peer = null;
    let technicianPresent = false;
    let iceServers = [];
    // Answers and candidates are applied one after the other, in the order they came.
    let signals = Promise.resolve();

    function send(message) {
        if (socket.readyState === WebSocket.OPEN) socket.send(JSON.stringify(message));
    }

    // The size the helper binds to: the shared picture's while there is one, else the screen's;
    // with the helper's marker seen in the picture, when its size did not tell which display.
    function sendScreen() {
        if (shared !== null) {
            // The frames' own size: until the first frame, the track's settings may name the
            // bounds the page asked for instead.
            const { videoWidth: width, videoHeight: height } = shared.view;
            if (width > 0 && height > 0) {
                const marker = shared.marker === null ? {} : { marker: shared.marker };
                send({ type: type.screen, width, height, ...marker });
            }
            return;
        }
        const ratio = window.devicePixelRatio || 1;
        send({
            type: type.screen,
            width: Math.round(screen.width * ratio),
            height: Math.round(screen.height * ratio),
        });
    }

    // The helper's marker as it draws it, centred on each display it may be: three blocks, each
    // a sixteenth of the display wide and a ninth high, magenta, then the colours of the
    // display's number modulo 4 and divided by 4.
    const markerKey = [255, 0, 255];
    const markerColours = [
        [255, 0, 0],
        [0, 255, 0],
        [0, 0, 255],
        [255, 255, 0],
    ];
    // The picture is compressed: colours come close, not exact.
    const markerTolerance = 64;
    const markerSearchMs = 5000;

    function markerNumber(view) {
        if (view.videoWidth === 0) return null;
        const canvas = document.createElement("canvas");
        canvas.width = 160;
        canvas.height = 90;
        const context = canvas.getContext("2d", { willReadFrequently: true });
        context.drawImage(view, 0, 0, canvas.width, canvas.height);
        const block = (i) => {
            const x = Math.floor(canvas.width * (0.5 + (i - 1) / 16));
            return Array.from(context.getImageData(x, canvas.height / 2, 1, 1).data.slice(0, 3));
        };
        const near = (a, b) => a.every((value, c) => Math.abs(value - b[c]) <= markerTolerance);
        const digit = (colour) => markerColours.findIndex((known) => near(colour, known));
        if (!near(block(0), markerKey)) return null;
        const low = digit(block(1));
        const high = digit(block(2));
        return low === -1 || high === -1 ? null : low + 4 * high;
    }

    // Looks for a marker in the frames of the current share until one shows or the helper
    // stops looking.
    function findMarker() {
        const share = shared;
        if (share === null || share.searching) return;
        share.searching = true;
        const until = Date.now() + markerSearchMs;
        const look = () => {
            if (shared !== share) return;
            const number = markerNumber(share.view);
            if (number !== null) {
                share.searching = false;
                share.marker = number;
                sendScreen();
            } else if (Date.now() < until) {
                setTimeout(look, 100);
            } else {
                share.searching = false;
            }
        };
        look();
    }

    function sendName() {
        send({ type: type.name, name: nameField.value.trim() });
    }

    function technician(message) {
        return typeof message.techName === "string" ? message.techName : texts.technician;
    }

    function closePeer() {
        if (peer !== null) peer.close();
        peer = null;
        signals = Promise.resolve();
    }

    // AV1 first, with its screen-content tools: in software on a 1920×1080 monitor it gave
    // the most frames a second, the shortest way from a change to the console and the lowest
    // bitrate of the codecs Chromium offers (VP9, H.264 and VP8 came after it, in that order of
    // delay). VP9 and then VP8 for a browser that has no AV1.
    const codecOrder = ["video/AV1", "video/VP9", "video/VP8"];

    function preferCodecs(transceiver) {
        const codecs = RTCRtpSender.getCapabilities?.("video")?.codecs;
        if (codecs === undefined || typeof transceiver.setCodecPreferences !== "function") return;
        const rank = (codec) => {
            const at = codecOrder.indexOf(codec.mimeType);
            return at === -1 ? codecOrder.length : at;
        };
        transceiver.setCodecPreferences([...codecs].sort((a, b) => rank(a) - rank(b)));
    }

    // A screen of text stays legible only at its own size: the encoder drops frames first.
    async function keepResolution(sender) {
        const parameters = sender.getParameters();
        parameters.degradationPreference = "maintain-resolution";
        await sender.setParameters(parameters).catch(() => {});
    }

    async function offer() {
        if (shared === null || !technicianPresent || peer !== null) return;
        const connection = new RTCPeerConnection({ iceServers });
        peer = connection;
        const transceiver = connection.addTransceiver(shared.track, {
            direction: "sendonly",
            streams: [shared.stream],
        });
        preferCodecs(transceiver);
        vornikPeer.sendCandidates(connection, () => peer === connection, send);
        const description = await connection.createOffer();
        await connection.setLocalDescription(description);
        if (peer === connection) send({ type: type.signal, kind: "offer", sdp: description.sdp });
        await keepResolution(transceiver.sender);
    }

    function applySignal(message) {
        const connection = peer;
        if (connection === null) return Promise.resolve();
        if (message.kind === "answer" && typeof message.sdp === "string") {
            return connection.setRemoteDescription({ type: "answer", sdp: message.sdp });
        }
        if (message.kind === "candidate" && typeof message.candidate === "string") {
            return vornikPeer.addCandidate(connection, message);
        }
        return Promise.resolve();
    }

    function stopSharing() {
        if (shared === null) return;
        shared.track.removeEventListener("ended", stopSharing);
        shared.stream.getTracks().forEach((track) => track.stop());
        shared.view.srcObject = null;
        shared = null;
        closePeer();
        send({ type: type.sharing, on: false });
        sendScreen();
    }

    // A new source replaces the track the console already receives.
    async function share() {
        let stream;
        try {
            // Unscaled: the browser's default scales a monitor down to 1280×720 or less, which
            // blurs text and gives the helper a size that no monitor has. Up to 60 frames a
            // second, of which the console played about 45 where a cap of 30 gave it 28.
            stream = await navigator.mediaDevices.getDisplayMedia({
                video: {
                    frameRate: 60,
                    cursor: "always",
                    resizeMode: "none",
                    width: { max: 7680 },
                    height: { max: 4320 },
                },
                audio: false,
            });
        } catch {
            return;
        }
        const [track] = stream.getVideoTracks();
        if (ended || track === undefined) {
            stream.getTracks().forEach((t) => t.stop());
            return;
        }
        track.contentHint = "text";
        const previous = shared;
        if (previous !== null) {
            previous.track.removeEventListener("ended", stopSharing);
            previous.stream.getTracks().forEach((t) => t.stop());
            previous.view.srcObject = null;
        }
        // The picture's size follows the source, as the video that plays it tells.
        const view = document.createElement("video");
        view.muted = true;
        view.srcObject = stream;
        view.addEventListener("resize", sendScreen);
        view.play().catch(() => {});
        shared = { stream, track, view, marker: null, searching: false };
        track.addEventListener("ended", stopSharing);
        sendScreen();
        send({ type: type.sharing, on: true });
        const sender = peer?.getSenders()[0];
        if (sender !== undefined) {
            await sender.replaceTrack(track);
            await keepResolution(sender);
        } else {
            await offer();
        }
    }

    function now() {
        return new Date().toLocaleTimeString(texts.lang, { hour: "2-digit", minute: "2-digit" });
    }

    // So that a customer sees a connection they did not make.
    function showAttachment(state) {
        if (state === "helper" && !attached) {
            attached = true;
            attachedView.textContent = texts.helperConnectedAt(now());
        } else if (state === "waiting" && attached) {
            attached = false;
            attachedView.textContent = texts.helperDisconnectedAt(now());
        }
    }

    function showState(message) {
        technicianPresent = message.state === "asking" || message.state === "control";
        stopButton.disabled = message.state !== "control";
        showAttachment(message.state);
        switch (message.state) {
            case "waiting":
                stateView.textContent = texts.waiting;
                break;
            case "helper":
                stateView.textContent = texts.helperConnected;
                break;
            case "asking":
                stateView.textContent = texts.asking(technician(message));
                break;
            case "control":
                stateView.textContent = texts.controlling(technician(message));
                break;
            case "ended":
                ended = true;
                stateView.textContent = texts.ended(reasons[message.reason] || "");
                nameField.disabled = true;
                shareButton.disabled = true;
                stopSharing();
                break;
        }
        if (technicianPresent) offer().catch(closePeer);
    }

    socket.addEventListener("open", () => {
        send({ type: type.language, language: texts.lang });
        sendScreen();
        if (nameField.value.trim() !== "") sendName();
        shareButton.disabled = false;
    });
    socket.addEventListener("message", (event) => {
        let message;
        try {
            message = JSON.parse(event.data);
        } catch {
            return;
        }
        if (message === null || typeof message !== "object") return;
        if (message.type === type.visit && /^[0-9]{6}$/.test(message.code)) {
            codeView.textContent = message.code.slice(0, 3) + " " + message.code.slice(3);
        } else if (message.type === type.ice) {
            iceServers = vornikPeer.iceServers(message.urls);
        } else if (message.type === type.state) {
            showState(message);
        } else if (message.type === type.signal) {
            signals = signals.then(() => applySignal(message)).catch(() => {});
        } else if (message.type === type.display && message.state === "finding") {
            findMarker();
        } else if (message.type === type.helperRefused) {
            refusedView.textContent = texts.refusedAt(now());
        }
    });
    function connectionLost() {
        shareButton.disabled = true;
        stopButton.disabled = true;
        stopSharing();
        if (!ended) {
            stateView.textContent = texts.lost;
        }
    }
    socket.addEventListener("close", connectionLost);
    vornikHeartbeat.keep(socket, connectionLost);
    nameField.addEventListener("input", sendName);
    window.addEventListener("resize", sendScreen);
    // A reload is told apart from leaving, which the service learns from the lost socket.
    window.addEventListener("pageswap", (event) => {
        if (event.activation?.navigationType === "reload") send({ type: type.reloading });
    });
    shareButton.addEventListener("click", () => {
        share().catch(() => {});
    });
    stopButton.addEventListener("click", () => send({ type: type.stop }));
})();
