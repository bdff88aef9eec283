"use strict";

(() => {
    const { type, reason } = vornikProtocol;
    const signedInAs = document.getElementById("signedInAs");
    const signOutButton = document.getElementById("signOut");
    const visitList = document.getElementById("visits");
    const stateView = document.getElementById("state");
    const pad = document.getElementById("pad");
    const userPointer = document.getElementById("pointer");
    const picture = document.getElementById("picture");
    const sharingView = document.getElementById("sharing");
    const displayView = document.getElementById("display");
    // Stop control sits above the visits while control is asked for, and in the console's
    // toolbar once control begins, where it stays in sight beside the pad and in full screen.
    const stopButton = document.getElementById("stop");
    const toolsStopButton = document.getElementById("toolsStop");
    const consoleView = document.getElementById("console");
    const padView = document.getElementById("padView");
    const keyTarget = document.getElementById("keyTarget");
    const typingMode = document.getElementById("typingMode");
    const scaleMode = document.getElementById("scaleMode");
    const keysButton = document.getElementById("keysButton");
    const keysMenu = document.getElementById("keysMenu");
    const keysNote = document.getElementById("keysNote");
    const typeTextButton = document.getElementById("typeTextButton");
    const typeTextBox = document.getElementById("typeTextBox");
    const typeTextField = document.getElementById("typeTextField");
    const typeTextNote = document.getElementById("typeTextNote");
    const pasteButton = document.getElementById("pasteButton");
    const fullScreenButton = document.getElementById("fullScreen");
    const lockNote = document.getElementById("lockNote");
    const statsView = document.getElementById("pictureStats");

    const visitStates = {
        waiting: "Waiting for Vornik Helper",
        helper: "Helper connected",
        asking: "Asking for control",
        control: "Under control",
    };
    const reasons = {
        [reason.techStopped]: "You stopped control.",
        [reason.techLeft]: "You left.",
        [reason.helperStopped]: "The customer stopped control.",
        [reason.customerStopped]: "The customer stopped control.",
        [reason.declined]: "The customer didn't allow control.",
        [reason.helperLeft]: "Vornik Helper disconnected.",
        [reason.customerLeft]: "The customer closed the Vornik page.",
        [reason.customerReloaded]: "The customer closed the Vornik page.",
        [reason.expired]: "The visit expired.",
    };
    const keyCode = /^[A-Za-z0-9]{1,32}$/;

    const url = new URL("/ws/tech", location.href);
    url.protocol = url.protocol === "https:" ? "wss:" : "ws:";
    const socket = new WebSocket(url);

    // The visit this console asked for, and whether it is under control.
    let session = null;
    let bound = false;
    let visits = [];
    const heldKeys = new Set();
    const heldButtons = new Set();
    let lastPosition = { x: 0.5, y: 0.5 };
    let customerName = "the customer";
    let screenSize = null;
    // What the customer's computer runs, as the service heard it from the helper.
    let platform = "";
    let statsTimer = null;

    // The customer's screen arrives over a peer connection the customer page offers;
    // signals are applied one after the other, in the order they came.
    let peer = null;
    let iceServers = [];
    let signals = Promise.resolve();

    function send(message) {
        if (socket.readyState === WebSocket.OPEN) socket.send(JSON.stringify(message));
    }

    function sendInput(event) {
        if (bound) send({ type: type.input, e: event });
    }

    function grouped(code) {
        return code.slice(0, 3) + " " + code.slice(3);
    }

    // The customer's language by its English name ("German"), so the technician knows which
    // one the customer reads; the tag itself where the browser has no name for it.
    const languageNames = new Intl.DisplayNames(["en"], { type: "language", fallback: "code" });
    function languageName(tag) {
        if (typeof tag !== "string" || tag === "") return "";
        try {
            return languageNames.of(tag);
        } catch {
            return tag;
        }
    }

    function visitItem(visit) {
        const item = document.createElement("li");
        const number = document.createElement("span");
        number.className = "number";
        number.textContent = grouped(visit.code);
        const customer = document.createElement("span");
        customer.className = "customer";
        customer.textContent = visit.customer;
        const language = document.createElement("span");
        language.className = "language";
        language.textContent = languageName(visit.language);
        const state = document.createElement("span");
        state.className = "visit-state";
        state.textContent = visitStates[visit.state] || "";
        const request = document.createElement("button");
        request.type = "button";
        request.textContent = "Request control";
        request.dataset.code = visit.code;
        request.disabled = session !== null || visit.state !== "helper";
        item.append(number, customer, language, state, request);
        return item;
    }

    function renderVisits() {
        visitList.replaceChildren(...visits.map(visitItem));
    }

    // The list is kept in the order of the numbers, one item per visit, so that a change
    // touches only its own item.
    function changeVisit(visit) {
        let index = visits.findIndex((known) => known.code >= visit.code);
        if (index === -1) index = visits.length;
        if (visits[index]?.code === visit.code) {
            visits[index] = visit;
            visitList.children[index].replaceWith(visitItem(visit));
        } else {
            visits.splice(index, 0, visit);
            visitList.insertBefore(visitItem(visit), visitList.children[index] || null);
        }
    }

    function removeVisit(code) {
        const index = visits.findIndex((known) => known.code === code);
        if (index === -1) return;
        visits.splice(index, 1);
        visitList.children[index].remove();
    }

    function readVisits(list) {
        if (!Array.isArray(list)) return [];
        return list.filter(
            (visit) =>
                visit !== null &&
                typeof visit === "object" &&
                typeof visit.code === "string" &&
                /^[0-9]{6}$/.test(visit.code) &&
                typeof visit.customer === "string" &&
                typeof visit.state === "string",
        );
    }

    function fitPad(screen) {
        const valid =
            screen !== null &&
            typeof screen === "object" &&
            Number.isInteger(screen.width) &&
            Number.isInteger(screen.height) &&
            screen.width > 0 &&
            screen.height > 0;
        screenSize = valid ? { width: screen.width, height: screen.height } : null;
        layoutPad();
    }

    // The picture's own pixels once it plays; before that the screen the customer page named.
    function pictureSize() {
        if (picture.videoWidth > 0) return { width: picture.videoWidth, height: picture.videoHeight };
        return screenSize ?? { width: 16, height: 9 };
    }

    // The room below the tools and above the statistics line, within the window or, in full
    // screen, within the screen.
    function padRoom() {
        const style = getComputedStyle(consoleView);
        const width = consoleView.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
        const top = padView.getBoundingClientRect().top - consoleView.getBoundingClientRect().top;
        const height = consoleView === document.fullscreenElement ? consoleView.clientHeight : window.innerHeight;
        return { width, height: height - top - statsView.offsetHeight - parseFloat(style.paddingBottom) };
    }

    function layoutPad() {
        if (consoleView.hidden) return;
        const room = padRoom();
        const size = vornikPadScale.size(scaleMode.value, pictureSize(), room, window.devicePixelRatio || 1);
        pad.style.width = size.width + "px";
        pad.style.height = size.height + "px";
        const actual = scaleMode.value === "actual";
        padView.classList.toggle("actual", actual);
        padView.style.maxHeight = actual ? Math.max(0, room.height) + "px" : "";
    }

    function releaseHeld() {
        for (const code of heldKeys) sendInput({ t: "key", code, down: false });
        for (const b of heldButtons) sendInput({ t: "up", b, ...lastPosition });
        heldKeys.clear();
        heldButtons.clear();
    }

    // Where the picture is drawn inside the pad: the video keeps its aspect, and the bars
    // beside or above it are no part of the customer's screen.
    function pictureBox() {
        const box = pad.getBoundingClientRect();
        const width = picture.videoWidth || screenSize?.width || box.width;
        const height = picture.videoHeight || screenSize?.height || box.height;
        const scale = Math.min(box.width / width, box.height / height);
        const shown = { width: width * scale, height: height * scale };
        return {
            left: box.left + (box.width - shown.width) / 2,
            top: box.top + (box.height - shown.height) / 2,
            width: shown.width,
            height: shown.height,
            padWidth: box.width,
            padHeight: box.height,
        };
    }

    // Which of the customer's displays the input goes to, as Vornik Helper tells.
    function showDisplay(message) {
        const side = (value) => (Number.isInteger(value) && value > 0 ? value : null);
        const width = side(message?.width);
        const height = side(message?.height);
        const texts = {
            shown:
                width !== null && height !== null
                    ? "Controlling display " + width + "\u00d7" + height + "."
                    : "",
            finding: "Finding which display " + customerName + " shares\u2026",
            unknown:
                "Vornik Helper can't tell which display " +
                customerName +
                " shares, so your input goes nowhere.",
        };
        const text = message === null ? "" : texts[message.state] || "";
        displayView.textContent = text;
        displayView.hidden = text === "";
    }

    function showSharing(text) {
        sharingView.textContent = text;
        sharingView.hidden = text === "";
    }

    function closePeer() {
        if (peer !== null) peer.close();
        peer = null;
        signals = Promise.resolve();
        picture.srcObject = null;
        clearInterval(statsTimer);
        statsTimer = null;
        statsView.textContent = "";
    }

    // Read once a second: often enough to see a stall, seldom enough to stay cheap.
    function watchPicture(connection) {
        let previous = null;
        clearInterval(statsTimer);
        statsTimer = setInterval(() => {
            connection
                .getStats()
                .then((reports) => {
                    if (peer !== connection) return;
                    previous = vornikPictureStats.figures(reports, previous);
                    statsView.textContent = vornikPictureStats.line(previous);
                })
                .catch(() => {});
        }, 1000);
    }

    async function answer(sdp) {
        closePeer();
        const connection = new RTCPeerConnection({ iceServers });
        peer = connection;
        connection.addEventListener("track", (event) => {
            if (peer !== connection) return;
            picture.srcObject = event.streams[0] || new MediaStream([event.track]);
            picture.play().catch(() => {});
            watchPicture(connection);
        });
        vornikPeer.sendCandidates(connection, () => peer === connection, send);
        await connection.setRemoteDescription({ type: "offer", sdp });
        const description = await connection.createAnswer();
        await connection.setLocalDescription(description);
        if (peer === connection) send({ type: type.signal, kind: "answer", sdp: description.sdp });
    }

    function applySignal(message) {
        if (session === null) return Promise.resolve();
        if (message.kind === "offer" && typeof message.sdp === "string") return answer(message.sdp);
        if (message.kind === "candidate" && typeof message.candidate === "string" && peer !== null) {
            return vornikPeer.addCandidate(peer, message);
        }
        return Promise.resolve();
    }

    function showSharingState(on) {
        if (session === null) return;
        if (on) {
            const waiting = "Waiting for " + customerName + " to share the screen";
            showSharing(picture.srcObject === null ? waiting : "");
        } else {
            closePeer();
            showSharing(customerName + " stopped sharing");
        }
    }

    function showSession(message) {
        const customer = typeof message.customer === "string" ? message.customer : "the customer";
        if (message.state === "asking" || message.state === "control") {
            if (session === null) showSharing("Waiting for " + customer + " to share the screen");
            customerName = customer;
        }
        switch (message.state) {
            case "asking":
                session = message.code;
                stateView.textContent = "Asking " + customer + " for control…";
                stopButton.disabled = false;
                break;
            case "control":
                session = message.code;
                bound = true;
                platform = typeof message.platform === "string" ? message.platform : "";
                stateView.textContent =
                    "You control " + customer + "'s computer. Click the pad to use it.";
                const opening = consoleView.hidden;
                consoleView.hidden = false;
                stopButton.hidden = true;
                fitPad(message.screen);
                // Once control begins: the menu for the helper's system, and the pad, which is
                // fitted to the window, scrolled wholly into sight.
                if (opening) {
                    renderKeysMenu();
                    consoleView.scrollIntoView({ block: "start" });
                }
                keyTarget.focus({ preventScroll: true });
                stopButton.disabled = false;
                break;
            case "ended":
                session = null;
                bound = false;
                heldKeys.clear();
                heldButtons.clear();
                stateView.textContent = "Control ended. " + (reasons[message.reason] || "");
                hideConsole();
                userPointer.hidden = true;
                stopButton.disabled = true;
                showDisplay(null);
                closePeer();
                showSharing(
                    message.reason === reason.customerStoppedSharing
                        ? customerName + " stopped sharing"
                        : "",
                );
                break;
        }
        renderVisits();
    }

    function hideConsole() {
        if (document.fullscreenElement !== null) document.exitFullscreen().catch(() => {});
        consoleView.hidden = true;
        stopButton.hidden = false;
    }

    function showPointer(message) {
        if (typeof message.x !== "number" || typeof message.y !== "number") return;
        const box = pictureBox();
        const left = box.left - pad.getBoundingClientRect().left + message.x * box.width;
        const top = box.top - pad.getBoundingClientRect().top + message.y * box.height;
        userPointer.hidden = message.v !== true;
        userPointer.style.left = (left / box.padWidth) * 100 + "%";
        userPointer.style.top = (top / box.padHeight) * 100 + "%";
    }

    function onPicture(event) {
        const box = pictureBox();
        return (
            event.clientX >= box.left &&
            event.clientX <= box.left + box.width &&
            event.clientY >= box.top &&
            event.clientY <= box.top + box.height
        );
    }

    function position(event) {
        const box = pictureBox();
        const clamp = (value) => Math.min(1, Math.max(0, value));
        lastPosition = {
            x: clamp((event.clientX - box.left) / box.width),
            y: clamp((event.clientY - box.top) / box.height),
        };
        return lastPosition;
    }

    socket.addEventListener("open", () => {
        stateView.textContent = "Choose a visit and request control.";
    });
    socket.addEventListener("message", (event) => {
        let message;
        try {
            message = JSON.parse(event.data);
        } catch {
            return;
        }
        if (message === null || typeof message !== "object") return;
        if (message.type === type.visits) {
            // Shown as text: the name is the account's, set by whoever keeps the accounts.
            if (typeof message.techName === "string") signedInAs.textContent = message.techName;
            visits = readVisits(message.visits).sort((a, b) => (a.code < b.code ? -1 : 1));
            renderVisits();
        } else if (message.type === type.visitChanged) {
            readVisits([message.visit]).forEach(changeVisit);
        } else if (message.type === type.visitRemoved && typeof message.code === "string") {
            removeVisit(message.code);
        } else if (message.type === type.session && typeof message.code === "string") {
            showSession(message);
        } else if (message.type === type.pointer && bound) {
            showPointer(message);
        } else if (message.type === type.display && bound) {
            showDisplay(message);
        } else if (message.type === type.ice) {
            iceServers = vornikPeer.iceServers(message.urls);
        } else if (message.type === type.sharing && typeof message.on === "boolean") {
            showSharingState(message.on);
        } else if (message.type === type.signal) {
            signals = signals.then(() => applySignal(message)).catch(() => {});
        }
    });
    function connectionLost() {
        bound = false;
        session = null;
        hideConsole();
        stopButton.disabled = true;
        closePeer();
        showSharing("");
        showDisplay(null);
        stateView.textContent = "The connection to Vornik was lost. Reload this page.";
        visitList.replaceChildren();
    }
    socket.addEventListener("close", connectionLost);
    vornikHeartbeat.keep(socket, connectionLost);

    visitList.addEventListener("click", (event) => {
        const button = event.target.closest("button[data-code]");
        if (button === null || button.disabled) return;
        send({ type: type.request, code: button.dataset.code });
    });
    // The service ends the session and its console, and so any control it has.
    signOutButton.addEventListener("click", () => {
        releaseHeld();
        fetch("/sign-out", { method: "POST", credentials: "same-origin" })
            .catch(() => {})
            .finally(() => location.assign("/sign-in"));
    });
    for (const button of [stopButton, toolsStopButton]) {
        button.addEventListener("click", () => {
            releaseHeld();
            send({ type: type.stop });
        });
    }

    pad.addEventListener("pointermove", (event) => {
        sendInput({ t: "move", ...position(event) });
    });
    pad.addEventListener("pointerdown", (event) => {
        event.preventDefault();
        keyTarget.focus({ preventScroll: true });
        if (!onPicture(event)) return;
        pad.setPointerCapture(event.pointerId);
        heldButtons.add(event.button);
        sendInput({ t: "down", b: event.button, ...position(event) });
    });
    pad.addEventListener("pointerup", (event) => {
        event.preventDefault();
        if (!heldButtons.has(event.button)) return;
        heldButtons.delete(event.button);
        sendInput({ t: "up", b: event.button, ...position(event) });
    });
    pad.addEventListener("contextmenu", (event) => event.preventDefault());
    pad.addEventListener("auxclick", (event) => event.preventDefault());
    pad.addEventListener(
        "wheel",
        (event) => {
            event.preventDefault();
            const scale =
                event.deltaMode === WheelEvent.DOM_DELTA_LINE
                    ? 16
                    : event.deltaMode === WheelEvent.DOM_DELTA_PAGE
                      ? pad.clientHeight
                      : 1;
            sendInput({ t: "wheel", dx: event.deltaX * scale, dy: event.deltaY * scale });
        },
        { passive: false },
    );

    function sendText(text) {
        if (vornikTyping.fits(text)) sendInput({ t: "text", s: text });
    }

    const byCharacter = () => typingMode.value === "character";
    keyTarget.addEventListener("keydown", (event) => {
        if (byCharacter()) {
            // A dead key or an input method composes in the field; its text comes at the end.
            if (event.isComposing || event.key === "Dead" || event.key === "Process") return;
            if (vornikTyping.asCharacter(event)) {
                event.preventDefault();
                sendText(event.key);
                return;
            }
        }
        event.preventDefault();
        if (!keyCode.test(event.code)) return;
        heldKeys.add(event.code);
        sendInput({ t: "key", code: event.code, down: true });
    });
    keyTarget.addEventListener("keyup", (event) => {
        if (event.isComposing) return;
        event.preventDefault();
        if (!heldKeys.delete(event.code)) return;
        sendInput({ t: "key", code: event.code, down: false });
    });
    keyTarget.addEventListener("compositionend", (event) => {
        if (byCharacter() && event.data) sendText(event.data);
        keyTarget.value = "";
    });
    // Text that arrives with no key of its own, such as a dead key's letter without composition.
    keyTarget.addEventListener("input", (event) => {
        if (event.isComposing) return;
        if (byCharacter() && event.inputType === "insertText" && event.data) sendText(event.data);
        keyTarget.value = "";
    });
    picture.addEventListener("playing", () => {
        if (session !== null) showSharing("");
    });
    picture.addEventListener("resize", layoutPad);
    window.addEventListener("resize", layoutPad);
    scaleMode.addEventListener("change", layoutPad);

    // Keys and buttons let go where the console no longer hears them must not stay down.
    keyTarget.addEventListener("blur", releaseHeld);
    document.addEventListener("visibilitychange", () => {
        if (document.visibilityState === "hidden") releaseHeld();
    });
    window.addEventListener("pagehide", releaseHeld);

    function toggle(button, panel) {
        const open = panel.hidden;
        panel.hidden = !open;
        button.setAttribute("aria-expanded", String(open));
        // The panel takes room from the pad.
        layoutPad();
        return open;
    }

    function renderKeysMenu() {
        const refusals = [];
        keysMenu.replaceChildren(
            ...vornikConsoleKeys.combos.map((combo) => {
                const button = document.createElement("button");
                button.type = "button";
                button.textContent = combo.label;
                const refusal = vornikConsoleKeys.refusal(combo, platform);
                button.disabled = refusal !== "";
                if (refusal !== "") refusals.push(refusal);
                button.addEventListener("click", () => {
                    for (const e of vornikConsoleKeys.events(combo)) sendInput(e);
                    keyTarget.focus({ preventScroll: true });
                });
                return button;
            }),
        );
        keysNote.textContent = refusals.join(" ");
        keysNote.hidden = keysMenu.hidden || refusals.length === 0;
    }
    keysButton.addEventListener("click", () => {
        keysNote.hidden = !keysMenu.hidden || keysNote.textContent === "";
        toggle(keysButton, keysMenu);
    });

    typeTextButton.addEventListener("click", () => {
        if (toggle(typeTextButton, typeTextBox)) typeTextField.focus();
    });
    // Reading the clipboard needs the browser's Async Clipboard API and the technician's leave.
    pasteButton.hidden = typeof navigator.clipboard?.readText !== "function";
    pasteButton.addEventListener("click", () => {
        navigator.clipboard
            .readText()
            .then((text) => {
                typeTextField.value = text;
            })
            .catch(() => {
                typeTextField.placeholder = "The browser didn't allow reading the clipboard.";
            })
            .finally(() => typeTextField.focus());
    });
    typeTextBox.addEventListener("submit", (event) => {
        event.preventDefault();
        const text = typeTextField.value;
        const tooLong = text.length > vornikTyping.maxTextUnits;
        typeTextNote.textContent = tooLong
            ? "This text is too long to type at once: at most 1,000 characters."
            : "";
        typeTextNote.hidden = !tooLong;
        if (tooLong) return;
        sendText(text);
        typeTextField.value = "";
        keyTarget.focus({ preventScroll: true });
    });

    vornikFullScreen.attach({
        button: fullScreenButton,
        view: consoleView,
        note: lockNote,
        settled: () => {
            layoutPad();
            keyTarget.focus({ preventScroll: true });
        },
    });
})();
