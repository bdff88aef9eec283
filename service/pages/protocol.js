"use strict";

// The names of the protocol's messages and end reasons, as protocol/protocol.md defines them,
// for the pages and the visit driver; a test holds these lists to that document.
const vornikProtocol = (() => {
    const type = Object.freeze({
        // Between the helper and the service.
        hello: "hello",
        code: "code",
        bind: "bind",
        decline: "decline",
        stop: "stop",
        pointer: "pointer",
        display: "display",
        needCode: "need-code",
        error: "error",
        offer: "offer",
        bound: "bound",
        input: "input",
        unbound: "unbound",
        // Between the pages and the service.
        ice: "ice",
        signal: "signal",
        visit: "visit",
        state: "state",
        helperRefused: "helper-refused",
        name: "name",
        language: "language",
        screen: "screen",
        sharing: "sharing",
        reloading: "reloading",
        request: "request",
        visits: "visits",
        visitChanged: "visit-changed",
        visitRemoved: "visit-removed",
        session: "session",
        heartbeat: "heartbeat",
    });
    // The kinds of input event inside "input", the "t" of each.
    const inputKind = Object.freeze({
        move: "move",
        down: "down",
        up: "up",
        wheel: "wheel",
        key: "key",
        text: "text",
    });
    const reason = Object.freeze({
        techStopped: "tech-stopped",
        techLeft: "tech-left",
        helperStopped: "helper-stopped",
        declined: "declined",
        helperLeft: "helper-left",
        customerStopped: "customer-stopped",
        customerStoppedSharing: "customer-stopped-sharing",
        customerReloaded: "customer-reloaded",
        customerLeft: "customer-left",
        // The helper's name of a customer who went.
        customerOffline: "customer-offline",
        expired: "expired",
        // For an end that has no code of its own.
        ended: "ended",
    });
    const list = (...names) => Object.freeze(names);
    return Object.freeze({
        type,
        inputKind,
        reason,
        // What each side sends the service, and what the service sends it.
        fromHelper: list(
            type.hello,
            type.code,
            type.bind,
            type.decline,
            type.stop,
            type.pointer,
            type.display,
        ),
        toHelper: list(type.needCode, type.error, type.offer, type.bound, type.input, type.unbound),
        fromCustomer: list(
            type.screen,
            type.name,
            type.language,
            type.sharing,
            type.signal,
            type.stop,
            type.reloading,
            type.heartbeat,
        ),
        toCustomer: list(
            type.ice,
            type.visit,
            type.state,
            type.signal,
            type.helperRefused,
            type.heartbeat,
            type.display,
        ),
        fromConsole: list(type.request, type.input, type.signal, type.stop, type.heartbeat),
        toConsole: list(
            type.ice,
            type.visits,
            type.visitChanged,
            type.visitRemoved,
            type.session,
            type.sharing,
            type.signal,
            type.pointer,
            type.heartbeat,
            type.display,
        ),
        // The codes the pages are told in an ended "state" or "session", and the helper in
        // "unbound".
        pageReasons: list(
            reason.techStopped,
            reason.techLeft,
            reason.helperStopped,
            reason.declined,
            reason.helperLeft,
            reason.customerStopped,
            reason.customerStoppedSharing,
            reason.customerReloaded,
            reason.customerLeft,
            reason.expired,
        ),
        helperReasons: list(
            reason.techStopped,
            reason.techLeft,
            reason.customerStopped,
            reason.customerStoppedSharing,
            reason.customerReloaded,
            reason.customerOffline,
            reason.expired,
        ),
    });
})();

// The visit driver and the protocol's test load this file in Node as well.
if (typeof module === "object") module.exports = vornikProtocol;
