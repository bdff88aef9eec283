"""Reads a program's window through the accessibility bus, as a screen reader does.

Usage: screen_reader.py APPLICATION
It first waits for the accessibility bus's launcher on the session bus and says "ready".
Then each line read from standard input asks for one reading of the showing window of the
application of that name; the answer is one line of JSON:
{"window": {"role", "name"}, "objects": [{"role", "name", "text", "focused"}, ...]}
with the objects a screen reader reads out, in reading order, or {"window": null} while
the application or its one showing window is not there.
"""
import json
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402

LAUNCHER_DEADLINE_SECONDS = 30

# Containers without a name have nothing to say.
GROUPS = {Atspi.Role.FILLER, Atspi.Role.PANEL, Atspi.Role.FRAME}


def showing(node):
    return node.get_state_set().contains(Atspi.StateType.SHOWING)


def children(node):
    found = []
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            found.append(child)
    return found


def text_of(node):
    if node.get_editable_text_iface() is None:
        return ""
    return Atspi.Text.get_text(node, 0, -1)


def collect(node, out):
    for child in children(node):
        if not showing(child):
            continue
        name = child.get_name()
        if name or child.get_role() not in GROUPS:
            out.append({
                "role": child.get_role_name(),
                "name": name,
                "text": text_of(child),
                "focused": child.get_state_set().contains(Atspi.StateType.FOCUSED),
            })
        collect(child, out)


def application(name):
    desktop = Atspi.get_desktop(0)
    for app in children(desktop):
        if app.get_name() == name:
            return app
    return None


def read(name):
    app = application(name)
    if app is None:
        return {"window": None}
    # The toolkit's events keep the library's cache; a reading asks the program itself.
    app.clear_cache()
    windows = [w for w in children(app) if showing(w)]
    if len(windows) != 1:
        return {"window": None}
    window = windows[0]
    objects = []
    collect(window, objects)
    return {"window": {"role": window.get_role_name(), "name": window.get_name()}, "objects": objects}


def wait_for_launcher():
    """Returns once the session bus has the launcher, which tells its clients the address of
    the accessibility bus; the library would give up on the bus if asked before."""
    loop = GLib.MainLoop()
    appeared = []

    def on_appeared(*_):
        appeared.append(True)
        loop.quit()

    watch = Gio.bus_watch_name(Gio.BusType.SESSION, "org.a11y.Bus", Gio.BusNameWatcherFlags.NONE,
                               on_appeared, None)
    GLib.timeout_add_seconds(LAUNCHER_DEADLINE_SECONDS, loop.quit)
    loop.run()
    Gio.bus_unwatch_name(watch)
    if not appeared:
        sys.exit("the accessibility bus launcher did not come up")


def main():
    name = sys.argv[1]
    wait_for_launcher()
    print("ready", flush=True)
    for _ in sys.stdin:
        try:
            reading = read(name)
        except GLib.Error:
            # An object went while it was read: the window is changing.
            reading = {"window": None}
        print(json.dumps(reading), flush=True)


if __name__ == "__main__":
    main()
