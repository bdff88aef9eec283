// A WebSocket proxy between the helper and the service that keeps every message of both
// directions. It holds the service's messages back until release(), so that the helper's
// first screen can be seen before the service moves it on.
import http from "node:http";

import WebSocket, { WebSocketServer } from "ws";

import { waitFor } from "./wait.mjs";

// Close codes that name a state rather than travel in a close frame.
const unsendableCloseCodes = new Set([1005, 1006, 1015]);

function passClose(to, code, reason) {
    if (to.readyState !== WebSocket.OPEN) return;
    if (unsendableCloseCodes.has(code)) to.close();
    else to.close(code, reason);
}

function kept(data, isBinary) {
    if (isBinary) return data;
    const text = data.toString("utf8");
    try {
        return JSON.parse(text);
    } catch {
        return text;
    }
}

export class HelperLink {
    fromService = [];
    fromHelper = [];
    #http = http.createServer((request, response) => response.writeHead(404).end());
    #upgrades = new WebSocketServer({ noServer: true });
    #sockets = new Set();
    #held = [];
    #holding = true;
    #toHelper = null;

    static async start(serviceUrl) {
        const link = new HelperLink(serviceUrl);
        await new Promise((resolve, reject) => {
            link.#http.once("error", reject);
            link.#http.listen(0, "127.0.0.1", resolve);
        });
        return link;
    }

    constructor(serviceUrl) {
        this.serviceUrl = new URL(serviceUrl);
        this.#http.on("upgrade", (request, socket, head) => this.#connect(request, socket, head));
    }

    get url() {
        return `ws://127.0.0.1:${this.#http.address().port}/ws/helper`;
    }

    release() {
        this.#holding = false;
        for (const [data, isBinary] of this.#held) this.#toHelper?.send(data, { binary: isBinary });
        this.#held = [];
    }

    #track(socket) {
        this.#sockets.add(socket);
        socket.on("close", () => this.#sockets.delete(socket));
        socket.on("error", () => socket.terminate());
    }

    // The helper's handshake is answered only once the service has answered the link's, so
    // a refusal by the service reaches the helper as a refusal.
    #connect(request, socket, head) {
        const target = new URL(request.url, this.serviceUrl);
        target.protocol = this.serviceUrl.protocol === "https:" ? "wss:" : "ws:";
        const service = new WebSocket(target);
        this.#track(service);
        socket.on("error", () => service.terminate());
        service.once("unexpected-response", (req, response) => {
            socket.end(`HTTP/1.1 ${response.statusCode} ${response.statusMessage}\r\nConnection: close\r\n\r\n`);
            service.terminate();
        });
        service.once("error", () => socket.destroy());
        service.once("open", () => {
            this.#upgrades.handleUpgrade(request, socket, head, (helper) => this.#join(helper, service));
        });
    }

    #join(helper, service) {
        this.#track(helper);
        this.#toHelper = helper;
        helper.on("message", (data, isBinary) => {
            this.fromHelper.push(kept(data, isBinary));
            service.send(data, { binary: isBinary });
        });
        service.on("message", (data, isBinary) => {
            this.fromService.push(kept(data, isBinary));
            if (this.#holding) this.#held.push([data, isBinary]);
            else helper.send(data, { binary: isBinary });
        });
        helper.on("close", (code, reason) => passClose(service, code, reason));
        service.on("close", (code, reason) => passClose(helper, code, reason));
    }

    async waitFromService(what, matches) {
        return waitFor(`the service to send the helper ${what}`, () => this.fromService.find(matches));
    }

    async waitFromHelper(what, matches) {
        return waitFor(`the helper to send ${what}`, () => this.fromHelper.find(matches));
    }

    async close() {
        for (const socket of this.#sockets) socket.terminate();
        this.#upgrades.close();
        this.#http.closeAllConnections();
        await new Promise((resolve) => this.#http.close(resolve));
    }
}
