#!/usr/bin/python3
"""Reads the clipboard once as a GTK 3 or a Qt 5 application does when it pastes, and prints what
it got (the system Python, which python3-gi and python3-pyqt5 belong to).

    paste-probe.py gtk text     the text a GTK text field pastes (Gtk.Clipboard.wait_for_text)
    paste-probe.py gtk image    the image GTK pastes (wait_for_image), as WIDTHxHEIGHT
    paste-probe.py qt text      the text a Qt text field pastes (QClipboard.text())
    paste-probe.py qt image     the image Qt pastes (QClipboard.image()), as WIDTHxHEIGHT

Prints "text:" followed by the text with newlines escaped, "image:WxH", or "none", then exits.
"""
import sys


def report(kind, value):
    if value is None:
        print("none", flush=True)
    else:
        print(f"{kind}:{value}", flush=True)


def gtk(form):
    import gi

    gi.require_version("Gdk", "3.0")
    gi.require_version("Gtk", "3.0")
    from gi.repository import Gdk, Gtk

    clipboard = Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD)
    if form == "text":
        text = clipboard.wait_for_text()
        report("text", None if text is None else text.replace("\n", "\\n"))
    else:
        pixbuf = clipboard.wait_for_image()
        report("image", None if pixbuf is None else f"{pixbuf.get_width()}x{pixbuf.get_height()}")


def qt(form):
    from PyQt5.QtWidgets import QApplication

    app = QApplication(sys.argv[:1])
    clipboard = app.clipboard()
    if form == "text":
        text = clipboard.text()
        report("text", text.replace("\n", "\\n") if text else None)
    else:
        image = clipboard.image()
        report("image", None if image.isNull() else f"{image.width()}x{image.height()}")


(gtk if sys.argv[1] == "gtk" else qt)(sys.argv[2])
