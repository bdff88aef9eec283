#!/usr/bin/python3
"""A text field for the typing tests.

Prints one JSON object a line: {"ready": true} once the field has the keyboard focus,
{"holds": TEXT} whenever its text changes, and {"submitted": TEXT} on Return, after which
the field is emptied.
"""
import json
import tkinter

root = tkinter.Tk()
root.title("Typing field")
root.geometry("800x100+0+0")
text = tkinter.StringVar(root)
field = tkinter.Entry(root, textvariable=text)
field.pack(fill="both", expand=True)
ready = False


def tell(**what):
    print(json.dumps(what), flush=True)


def submitted(_event):
    tell(submitted=text.get())
    text.set("")
    return "break"


def focused(_event):
    global ready
    if not ready:
        ready = True
        tell(ready=True)


text.trace_add("write", lambda *_: tell(holds=text.get()))
field.bind("<Return>", submitted)
field.bind("<FocusIn>", focused)
root.after(100, field.focus_force)
root.mainloop()
