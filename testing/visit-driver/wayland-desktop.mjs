// A private GNOME Wayland desktop for a browser test, as the Wayland tests of the helper start
// it: a session bus of its own, PipeWire with its session manager, the accessibility bus,
// headless mutter with the monitors asked for, put where asked, and the desktop portal.
import { execFile } from "node:child_process";
import { existsSync } from "node:fs";
import { mkdir, mkdtemp, rm, writeFile } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { promisify } from "node:util";

import { waitForOutput } from "./processes.mjs";
import { waitFor } from "./wait.mjs";

const run = promisify(execFile);
const waylandName = "wayland-test";
const displayConfig = [
    "--session",
    "--dest",
    "org.gnome.Mutter.DisplayConfig",
    "--object-path",
    "/org/gnome/Mutter/DisplayConfig",
    "--method",
];

export class WaylandDesktop {
    // monitors: [{ x, y, width, height }], the first primary; every part is one of `processes`.
    static async start(processes, monitors) {
        const desktop = new WaylandDesktop();
        desktop.dir = await mkdtemp(path.join(os.tmpdir(), "vornik-wayland-"));
        await desktop.#start(processes, monitors);
        return desktop;
    }

    async #start(processes, monitors) {
        const dir = this.dir;
        await mkdir(path.join(dir, "home"), { recursive: true });
        const env = { ...process.env };
        for (const name of ["DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XAUTHORITY", "AT_SPI_BUS_ADDRESS"]) {
            delete env[name];
        }
        Object.assign(env, {
            XDG_RUNTIME_DIR: dir,
            HOME: path.join(dir, "home"),
            XDG_CONFIG_HOME: path.join(dir, "home/.config"),
            XDG_DATA_HOME: path.join(dir, "home/.local"),
            XDG_CACHE_HOME: path.join(dir, "home/.cache"),
            GSETTINGS_BACKEND: "memory",
            XDG_CURRENT_DESKTOP: "GNOME",
            NO_AT_BRIDGE: "0",
        });
        const config = path.join(dir, "bus.conf");
        await writeFile(
            config,
            `<busconfig><type>session</type><listen>unix:dir=${dir}</listen><auth>EXTERNAL</auth>` +
                '<policy context="default"><allow send_destination="*"/><allow eavesdrop="true"/><allow own="*"/></policy>' +
                '</busconfig>\n',
        );
        const bus = processes.start("dbus-daemon", "dbus-daemon", ["--nofork", "--print-address=1", `--config-file=${config}`], {
            env,
        });
        const [address] = await waitForOutput(bus, /unix:\S+/);
        env.DBUS_SESSION_BUS_ADDRESS = address;
        this.env = env;

        processes.start("pipewire", "pipewire", [], { env });
        await waitFor("PipeWire's socket", () => existsSync(path.join(dir, "pipewire-0")));
        processes.start("wireplumber", "wireplumber", [], { env });
        processes.start("at-spi", "/usr/libexec/at-spi-bus-launcher", [], { env });
        await this.#waitForName("org.a11y.Bus");
        const virtualMonitors = monitors.flatMap((m) => ["--virtual-monitor", `${m.width}x${m.height}`]);
        processes.start(
            "mutter",
            "mutter",
            ["--headless", "--wayland", "--no-x11", `--wayland-display=${waylandName}`, ...virtualMonitors],
            { env },
        );
        await waitFor("the Wayland socket", () => existsSync(path.join(dir, waylandName)));
        await this.#waitForName("org.gnome.Mutter.ScreenCast");
        await this.#waitForName("org.gnome.Mutter.DisplayConfig");
        if (monitors.length > 1) await this.#arrange(monitors);
        Object.assign(env, { WAYLAND_DISPLAY: waylandName, XDG_SESSION_TYPE: "wayland" });
        processes.start("portal-gnome", "/usr/libexec/xdg-desktop-portal-gnome", [], { env });
        await this.#waitForName("org.freedesktop.impl.portal.desktop.gnome");
        processes.start("portal", "/usr/libexec/xdg-desktop-portal", [], { env });
        await this.#waitForName("org.freedesktop.portal.Desktop");
    }

    async #waitForName(name) {
        await waitFor(`${name} on the desktop's bus`, async () => {
            const { stdout } = await run(
                "gdbus",
                ["call", "--session", "--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.NameHasOwner", name],
                { env: this.env },
            ).catch(() => ({ stdout: "" }));
            return stdout.includes("true");
        });
    }

    // Mutter lays its virtual monitors out in an order of its own; the display settings' call
    // puts them where the test wants them.
    async #arrange(monitors) {
        const { stdout } = await run("gdbus", ["call", ...displayConfig, "org.gnome.Mutter.DisplayConfig.GetCurrentState"], {
            env: this.env,
        });
        const serial = stdout.match(/^\(uint32 (\d+),/)[1];
        const logical = monitors.map(
            (m, i) => `(${m.x},${m.y},1.0,uint32 0,${i === 0},[('Meta-${i}','${m.width}x${m.height}@60.000',@a{sv} {})])`,
        );
        await run(
            "gdbus",
            ["call", ...displayConfig, "org.gnome.Mutter.DisplayConfig.ApplyMonitorsConfig", serial, "1", `[${logical.join(",")}]`, "@a{sv} {}"],
            { env: this.env },
        );
    }

    async close() {
        if (this.dir) await rm(this.dir, { recursive: true, force: true });
    }
}
