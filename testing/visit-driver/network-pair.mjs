// A network namespace joined to this one by a veth pair, so that a browser started inside it
// reaches the service across a real network interface. Only the pair's two addresses are set
// up, and close() removes the namespace, which takes the pair with it.
import { execFile } from "node:child_process";
import { randomBytes } from "node:crypto";
import { promisify } from "node:util";

const run = promisify(execFile);

async function ip(...args) {
    await run("ip", args);
}

// A /30 of 10.213.0.0/16 that no interface here uses yet.
async function freeSubnet() {
    const { stdout } = await run("ip", ["-4", "-o", "addr", "show"]);
    for (;;) {
        const [a, b] = randomBytes(2);
        const base = `10.213.${a}.${b & 0xfc}`;
        const prefix = base.slice(0, base.lastIndexOf(".") + 1);
        if (!stdout.includes(` ${prefix}`)) return { prefix, last: b & 0xfc };
    }
}

export class NetworkPair {
    // Whether this process may make namespaces: root, with iproute2's ip.
    static async available() {
        if (process.getuid?.() !== 0) return false;
        try {
            await run("ip", ["-V"]);
            return true;
        } catch {
            return false;
        }
    }

    static async create() {
        const tag = randomBytes(3).toString("hex");
        const pair = new NetworkPair(`vornik-${tag}`, `vk${tag}o`, `vk${tag}i`);
        try {
            await pair.#setUp();
        } catch (error) {
            await pair.close();
            throw error;
        }
        return pair;
    }

    async #setUp() {
        const { prefix, last } = await freeSubnet();
        this.outerAddress = `${prefix}${last + 1}`;
        this.innerAddress = `${prefix}${last + 2}`;
        await ip("netns", "add", this.name);
        this.#made = true;
        await ip("link", "add", this.outer, "type", "veth", "peer", "name", this.inner);
        await ip("link", "set", this.inner, "netns", this.name);
        await ip("addr", "add", `${this.outerAddress}/30`, "dev", this.outer);
        await ip("link", "set", this.outer, "up");
        await ip("-n", this.name, "addr", "add", `${this.innerAddress}/30`, "dev", this.inner);
        await ip("-n", this.name, "link", "set", this.inner, "up");
        await ip("-n", this.name, "link", "set", "lo", "up");
    }

    #made = false;

    constructor(name, outer, inner) {
        this.name = name;
        this.outer = outer;
        this.inner = inner;
    }

    // The command that runs a program inside the namespace.
    get prefix() {
        return ["ip", "netns", "exec", this.name];
    }

    // Either end of a veth pair takes the other with it; the namespace goes last.
    async close() {
        await run("ip", ["link", "del", this.outer]).catch(() => {});
        if (!this.#made) return;
        this.#made = false;
        await ip("netns", "del", this.name);
    }
}
