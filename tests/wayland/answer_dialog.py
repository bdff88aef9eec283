"""Answers the desktop's remote-desktop dialog through the accessibility bus.

Usage: answer_dialog.py allow|share|cancel
allow switches on "Allow remote interaction" and shares every monitor listed; share leaves the
switch off; cancel cancels.
Or: answer_dialog.py share-monitor N, which shares the Nth monitor the screen-share dialog
lists (from 0, in the order of the desktop's layout) with a program that asked for one.
Or: answer_dialog.py press LABEL PID, which clicks the showing button of that name in the
program of that process: a program that has just ended may still be listed.
"""
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

DEADLINE_SECONDS = 30


def find(node, wanted, found):
    try:
        if wanted(node):
            found.append(node)
        for i in range(node.get_child_count()):
            child = node.get_child_at_index(i)
            if child is not None:
                find(child, wanted, found)
    except gi.repository.GLib.Error:
        pass  # the dialog may go while it is read
    return found


def perform(node, action):
    for i in range(node.get_n_actions()):
        if node.get_action_name(i) == action:
            node.do_action(i)
            return
    raise RuntimeError(f"{node.get_name()!r} has no action {action}")


def shown_dialog(title):
    for app in find(Atspi.get_desktop(0), lambda n: n.get_role() == Atspi.Role.APPLICATION, []):
        frames = find(app, lambda n: n.get_role() in (Atspi.Role.FRAME, Atspi.Role.DIALOG)
                      and n.get_name() == title, [])
        buttons = frames and find(frames[0], lambda n: n.get_role() == Atspi.Role.PUSH_BUTTON, [])
        if buttons:
            return frames[0]
    return None


def dialog(title="Remote desktop"):
    deadline = time.monotonic() + DEADLINE_SECONDS
    while time.monotonic() < deadline:
        frame = shown_dialog(title)
        if frame is not None:
            return frame
        time.sleep(0.05)
    raise RuntimeError(f"no {title} dialog appeared")


def answer_with(frame, label):
    """Clicks, and reads nothing of the desktop afterwards. The dialog hides itself before the
    portal answers, so what the asking program does on that answer comes after it has gone.
    GNOME's portal backend (GTK 4.8) crashes when its accessible tree is read while it destroys
    the answered dialog, and the portal then fails the request."""
    perform(button(frame, label), "click")


def button(frame, label):
    for node in find(frame, lambda n: n.get_role() == Atspi.Role.PUSH_BUTTON, []):
        if label in node.get_name():
            return node
    raise RuntimeError(f"no button {label}")


def press(label, pid):
    deadline = time.monotonic() + DEADLINE_SECONDS
    while time.monotonic() < deadline:
        desktop = Atspi.get_desktop(0)
        buttons = []
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is None or app.get_process_id() != pid:
                continue
            find(app, lambda n: n.get_role() == Atspi.Role.PUSH_BUTTON and n.get_name() == label
                 and n.get_state_set().contains(Atspi.StateType.SHOWING), buttons)
        if buttons:
            perform(buttons[0], "Press" if has_action(buttons[0], "Press") else "click")
            return
        time.sleep(0.05)
    raise RuntimeError(f"no button {label} showed")


def has_action(node, action):
    return any(node.get_action_name(i) == action for i in range(node.get_n_actions()))


def share_every_monitor(frame):
    """With several monitors the dialog lists them and shares only those selected."""
    lists = find(frame, lambda n: n.get_role() == Atspi.Role.LIST, [])
    monitors = [node for node in lists
                if find(node, lambda n: n.get_role() == Atspi.Role.LIST_ITEM
                        and n.get_name() != "Allow remote interaction", [])]
    for monitor_list in monitors:
        for i in range(monitor_list.get_child_count()):
            Atspi.Selection.select_child(monitor_list, i)


def share_monitor(index):
    frame = dialog("Screen Share")
    monitors = find(frame, lambda n: n.get_role() == Atspi.Role.LIST, [])[0]
    Atspi.Selection.select_child(monitors, index)
    # Share is refused until the dialog has taken the selection in.
    share = button(frame, "Share")
    deadline = time.monotonic() + DEADLINE_SECONDS
    while not share.get_state_set().contains(Atspi.StateType.SENSITIVE):
        if time.monotonic() > deadline:
            raise RuntimeError("Share did not become available")
        time.sleep(0.02)
    answer_with(frame, "Share")


def main():
    if sys.argv[1] == "press":
        press(sys.argv[2], int(sys.argv[3]))
        return
    if sys.argv[1] == "share-monitor":
        share_monitor(int(sys.argv[2]))
        return
    answer = sys.argv[1]
    frame = dialog()
    if answer == "cancel":
        answer_with(frame, "Cancel")
        return
    share_every_monitor(frame)
    if answer == "allow":
        switch = find(frame, lambda n: n.get_role() in (Atspi.Role.CHECK_BOX, Atspi.Role.TOGGLE_BUTTON)
                      and n.get_name() == "Allow remote interaction", [])
        if not switch:
            raise RuntimeError("no switch Allow remote interaction")
        perform(switch[0], "toggle")
        # The switch changes a moment later; sharing before it would share without control.
        deadline = time.monotonic() + DEADLINE_SECONDS
        while not switch[0].get_state_set().contains(Atspi.StateType.CHECKED):
            if time.monotonic() > deadline:
                raise RuntimeError("the switch Allow remote interaction did not turn on")
            time.sleep(0.02)
    answer_with(frame, "Share")


if __name__ == "__main__":
    main()
