"use strict";

(() => {
    const codeView = document.getElementById("code");
    const nameField = document.getElementById("name");
    const stateView = document.getElementById("state");

    const reasons = {
        "tech-stopped": "The technician stopped control.",
        "tech-left": "The technician left.",
        "helper-stopped": "You stopped control in Vornik Helper.",
        "declined": "You didn't allow control.",
        "helper-left": "Vornik Helper disconnected.",
        "customer-left": "This page lost its connection.",
        "expired": "The visit expired.",
    };

    const url = new URL("/ws/customer", location.href);
    url.protocol = url.protocol === "https:" ? "wss:" : "ws:";
    const socket = new WebSocket(url);
    let ended = false;

    function send(message) {
        if (socket.readyState === WebSocket.OPEN) socket.send(JSON.stringify(message));
    }

    function sendScreen() {
        const ratio = window.devicePixelRatio || 1;
        send({
            type: "screen",
            width: Math.round(screen.width * ratio),
            height: Math.round(screen.height * ratio),
        });
    }

    function sendName() {
        send({ type: "name", name: nameField.value.trim() });
    }

    function technician(message) {
        return typeof message.techName === "string" ? message.techName : "The technician";
    }

    function showState(message) {
        switch (message.state) {
            case "waiting":
                stateView.textContent = "Waiting for Vornik Helper. Type the number above into it.";
                break;
            case "helper":
                stateView.textContent = "Vornik Helper is connected. Waiting for the technician.";
                break;
            case "asking":
                stateView.textContent =
                    technician(message) + " asks to control this computer. Answer in Vornik Helper.";
                break;
            case "control":
                stateView.textContent = technician(message) + " is controlling this computer.";
                break;
            case "ended":
                ended = true;
                stateView.textContent =
                    "The visit ended. " +
                    (reasons[message.reason] || "") +
                    " Reload this page to start a new visit.";
                nameField.disabled = true;
                break;
        }
    }

    socket.addEventListener("open", () => {
        sendScreen();
        if (nameField.value.trim() !== "") sendName();
    });
    socket.addEventListener("message", (event) => {
        let message;
        try {
            message = JSON.parse(event.data);
        } catch {
            return;
        }
        if (message === null || typeof message !== "object") return;
        if (message.type === "visit" && /^[0-9]{6}$/.test(message.code)) {
            codeView.textContent = message.code.slice(0, 3) + " " + message.code.slice(3);
        } else if (message.type === "state") {
            showState(message);
        }
    });
    socket.addEventListener("close", () => {
        if (!ended) {
            stateView.textContent =
                "The connection to Vornik was lost. Reload this page to start a new visit.";
        }
    });
    nameField.addEventListener("input", sendName);
    window.addEventListener("resize", sendScreen);
})();
