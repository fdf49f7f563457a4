#!/usr/bin/python3
"""A GTK 3 application copying to the clipboard, as GTK programs do (the system Python, which
python3-gi belongs to).

    gtk-copy.py text TEXT              copies TEXT
    gtk-copy.py image WIDTH HEIGHT     copies a WIDTH x HEIGHT image (GTK encodes it on request)

Prints "ready" once the copy is made and serves it until killed.
"""
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, GdkPixbuf, GLib, Gtk  # noqa: E402


def main():
    clipboard = Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD)
    if sys.argv[1] == "text":
        clipboard.set_text(sys.argv[2], -1)
    else:
        width, height = int(sys.argv[2]), int(sys.argv[3])
        pixbuf = GdkPixbuf.Pixbuf.new(GdkPixbuf.Colorspace.RGB, False, 8, width, height)
        pixbuf.fill(0x3366CCFF)
        clipboard.set_image(pixbuf)
    GLib.idle_add(lambda: print("ready", flush=True) and False)
    Gtk.main()


main()
