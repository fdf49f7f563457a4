#!/usr/bin/python3
"""A GTK 3 application copying to the clipboard, as GTK programs do (the system Python, which
python3-gi belongs to).

    gtk-copy.py text TEXT              copies TEXT
    gtk-copy.py image WIDTH HEIGHT     copies a WIDTH x HEIGHT image (GTK encodes it on request)
    gtk-copy.py series N MS TEXT       copies "TEXT 1" … "TEXT N": each next one MS milliseconds
                                       after a line on standard input (the test saw the last one
                                       read); prints "done" after the last

Prints "ready" once the (first) copy is made and serves the last until killed.
"""
import os
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, GdkPixbuf, GLib, Gtk  # noqa: E402


def main():
    clipboard = Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD)
    if sys.argv[1] == "text":
        clipboard.set_text(sys.argv[2], -1)
    elif sys.argv[1] == "series":
        count, interval, text = int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
        copied = [1]
        clipboard.set_text(f"{text} 1", -1)

        def next_copy():
            copied[0] += 1
            clipboard.set_text(f"{text} {copied[0]}", -1)
            if copied[0] == count:
                print("done", flush=True)
            return False

        def on_input(fd, condition):
            data = os.read(fd, 4096)
            for _ in range(data.count(b"\n")):
                GLib.timeout_add(interval, next_copy)
            return bool(data)

        GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_IN | GLib.IO_HUP, on_input)
    else:
        width, height = int(sys.argv[2]), int(sys.argv[3])
        pixbuf = GdkPixbuf.Pixbuf.new(GdkPixbuf.Colorspace.RGB, False, 8, width, height)
        pixbuf.fill(0x3366CCFF)
        clipboard.set_image(pixbuf)
    GLib.idle_add(lambda: print("ready", flush=True) and False)
    Gtk.main()


main()
