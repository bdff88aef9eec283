"""A native Wayland client that fills the monitor and prints every input event it gets.

Usage: input_probe.py [X Y WIDTH HEIGHT], the monitor to fill when there are several.

Lines: "ready W H", "motion X Y", "button press|release N X Y" (1 left, 2 middle, 3 right,
8 back, 9 forward), "scroll DX DY" (positive right and down), "key press|release KEYCODE"
(evdev + 8), then "typed U+XXXX" for a key that types a character, "focus in|out" as the
window gains or loses the keyboard.
"""
import os
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, Gtk  # noqa: E402


def say(*words):
    print(*words, flush=True)
    return True


def button(state, event):
    return say("button", state, event.button, round(event.x), round(event.y))


def scroll(event):
    if event.direction == Gdk.ScrollDirection.SMOOTH:
        say("scroll", event.delta_x, event.delta_y)
    return True


def key_press(event):
    say("key press", event.hardware_keycode)
    character = Gdk.keyval_to_unicode(event.keyval)
    if character:
        say("typed", "U+%04X" % character)
    return True


def main():
    os.environ["GDK_BACKEND"] = "wayland"
    window = Gtk.Window(title="input probe")
    window.add_events(Gdk.EventMask.KEY_PRESS_MASK | Gdk.EventMask.KEY_RELEASE_MASK |
                      Gdk.EventMask.FOCUS_CHANGE_MASK)
    # The pointer is followed on a child: a press on the bare window would start a window move,
    # which takes the release.
    area = Gtk.DrawingArea()
    area.add_events(Gdk.EventMask.POINTER_MOTION_MASK | Gdk.EventMask.BUTTON_PRESS_MASK |
                    Gdk.EventMask.BUTTON_RELEASE_MASK | Gdk.EventMask.SMOOTH_SCROLL_MASK |
                    Gdk.EventMask.ENTER_NOTIFY_MASK)
    window.add(area)
    # The pointer's first position over the window comes as an enter.
    area.connect("enter-notify-event", lambda _w, e: say("motion", round(e.x), round(e.y)))
    area.connect("motion-notify-event", lambda _w, e: say("motion", round(e.x), round(e.y)))
    area.connect("button-press-event", lambda _w, e: button("press", e))
    area.connect("button-release-event", lambda _w, e: button("release", e))
    area.connect("scroll-event", lambda _w, e: scroll(e))
    window.connect("key-press-event", lambda _w, e: key_press(e))
    window.connect("key-release-event", lambda _w, e: say("key release", e.hardware_keycode))
    window.connect("focus-in-event", lambda _w, _e: say("focus in") and False)
    window.connect("focus-out-event", lambda _w, _e: say("focus out") and False)
    window.connect("destroy", Gtk.main_quit)

    display = window.get_display()
    wanted = [int(word) for word in sys.argv[1:5]]
    monitors = [display.get_monitor(i) for i in range(display.get_n_monitors())]
    chosen = next((m for m in monitors if wanted == [m.get_geometry().x, m.get_geometry().y,
                                                     m.get_geometry().width,
                                                     m.get_geometry().height]), None)
    if wanted and chosen is None:
        raise SystemExit(f"no monitor at {wanted}")
    chosen = chosen or monitors[0]
    shown = []

    def sized(_window, allocation):
        monitor = chosen.get_geometry()
        filled = (allocation.width, allocation.height) == (monitor.width, monitor.height)
        if filled and not shown:
            shown.append(True)
            say("ready", allocation.width, allocation.height)

    window.connect("size-allocate", sized)
    if wanted:
        window.fullscreen_on_monitor(window.get_screen(), monitors.index(chosen))
    else:
        window.fullscreen()
    window.show_all()
    Gtk.main()


if __name__ == "__main__":
    sys.exit(main())
