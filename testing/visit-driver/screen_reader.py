"""Reads a program's window through the accessibility bus, as a screen reader does.

Usage: screen_reader.py APPLICATION
It first waits for the accessibility bus's launcher on the session bus and says "ready".
Then it writes one line of JSON, a reading of the showing window of the application of that
name, whenever the bus reports a change that alters the reading, and whenever anything
arrives on standard input:
{"window": {"role", "name"}, "objects": [{"role", "name", "text", "focused"}, ...]}
with the objects a screen reader reads out, in reading order, or {"window": null} while
the application or its one showing window is not there. It ends with its standard input.
"""
import json
import os
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402

LAUNCHER_DEADLINE_SECONDS = 30
# What changes a reading: objects that come, go, show or hide, take the focus, are renamed or
# change their text.
EVENTS = [
    "object:children-changed",
    "object:state-changed",
    "object:property-change:accessible-name",
    "object:text-changed",
]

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
        GLib.source_remove(deadline)
        loop.quit()

    watch = Gio.bus_watch_name(Gio.BusType.SESSION, "org.a11y.Bus", Gio.BusNameWatcherFlags.NONE,
                               on_appeared, None)
    deadline = GLib.timeout_add_seconds(LAUNCHER_DEADLINE_SECONDS, loop.quit)
    loop.run()
    Gio.bus_unwatch_name(watch)
    if not appeared:
        sys.exit("the accessibility bus launcher did not come up")


class Reader:
    def __init__(self, name):
        self.name = name
        self.last = None
        self.pending = False

    def write(self, always):
        self.pending = False
        try:
            reading = read(self.name)
        except GLib.Error:
            # An object went while it was read: the window is changing, and says so again.
            reading = {"window": None}
        line = json.dumps(reading)
        if always or line != self.last:
            self.last = line
            print(line, flush=True)
        return GLib.SOURCE_REMOVE

    def changed(self, _event):
        # A burst of events makes one reading, once the program has sent them all.
        if not self.pending:
            self.pending = True
            GLib.idle_add(self.write, False)


def main():
    reader = Reader(sys.argv[1])
    wait_for_launcher()
    loop = GLib.MainLoop()
    listener = Atspi.EventListener.new(reader.changed)
    for event in EVENTS:
        listener.register(event)

    def asked(fd, _condition):
        if not os.read(fd, 4096):
            loop.quit()
            return GLib.SOURCE_REMOVE
        reader.write(True)
        return GLib.SOURCE_CONTINUE

    GLib.unix_fd_add_full(GLib.PRIORITY_DEFAULT, sys.stdin.fileno(),
                          GLib.IOCondition.IN | GLib.IOCondition.HUP, asked)
    print("ready", flush=True)
    loop.run()


if __name__ == "__main__":
    main()
