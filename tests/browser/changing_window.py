"""A native Wayland window that fills the monitor at X Y WIDTH HEIGHT and changes its colour
ten times a second: the compositor's screen cast sends a frame only when the screen changes.

Usage: changing_window.py X Y WIDTH HEIGHT
"""
import itertools
import os
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import GLib, Gdk, Gtk  # noqa: E402

COLOURS = ["#204060", "#206040"]


def main():
    os.environ["GDK_BACKEND"] = "wayland"
    wanted = [int(word) for word in sys.argv[1:5]]
    window = Gtk.Window(title="changing window")
    display = window.get_display()
    monitors = [display.get_monitor(i) for i in range(display.get_n_monitors())]
    place = [i for i, m in enumerate(monitors)
             if [m.get_geometry().x, m.get_geometry().y, m.get_geometry().width,
                 m.get_geometry().height] == wanted]
    if not place:
        raise SystemExit(f"no monitor at {wanted}")
    colours = itertools.cycle(COLOURS)

    def change():
        window.override_background_color(Gtk.StateFlags.NORMAL, parsed(next(colours)))
        return True

    window.connect("destroy", Gtk.main_quit)
    window.fullscreen_on_monitor(window.get_screen(), place[0])
    window.show_all()
    GLib.timeout_add(100, change)
    Gtk.main()


def parsed(name):
    colour = Gdk.RGBA()
    colour.parse(name)
    return colour


if __name__ == "__main__":
    sys.exit(main())
