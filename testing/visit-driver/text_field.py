"""A one-line text field at a given place of the X display, for tests that type into it.

Usage: text_field.py WIDTHxHEIGHT+X+Y
Writes one line of JSON: {"ready": true} once the field is shown, {"text": ...} whenever its
text changes, and {"entered": ...} on Return, which then empties the field.
"""
import json
import sys
import tkinter

sys.stdout.reconfigure(encoding="utf-8")


def say(**what):
    print(json.dumps(what, ensure_ascii=False), flush=True)


root = tkinter.Tk()
root.title("vornik-text-field")
root.geometry(sys.argv[1])
value = tkinter.StringVar()
field = tkinter.Entry(root, textvariable=value)
field.pack(fill="both", expand=True)
value.trace_add("write", lambda *_: say(text=value.get()))


def enter(_event):
    say(entered=value.get())
    value.set("")
    # The field's own binding for Return does nothing worth keeping.
    return "break"


field.bind("<Return>", enter)
field.focus_set()
root.wait_visibility(root)
say(ready=True)
root.mainloop()
