#!/usr/bin/python3
"""A GTK 3 application copying to the clipboard, as GTK programs do (the system Python, which
python3-gi belongs to).

    gtk-copy.py text TEXT              copies TEXT
    gtk-copy.py image WIDTH HEIGHT     copies a WIDTH x HEIGHT image (GTK encodes it on request)
    gtk-copy.py series N MS TEXT       copies "TEXT 1" … "TEXT N": each next one MS milliseconds
                                       after a line on standard input (the test saw the last one
                                       read); prints "done" after the last

Prints "ready" once the (first) copy is made and serves the last until killed.

    gtk-copy.py hand-over text TEXT           a GTK application named "gtk-notes" that quits right
    gtk-copy.py hand-over image WIDTH HEIGHT  after copying: once its window is shown it copies,
                                              prints "copied", and 10 ms later hands the copy to the
                                              clipboard manager (gtk_clipboard_store) and quits
"""
import os
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import GLib  # noqa: E402

HAND_OVER = sys.argv[1] == "hand-over"
if HAND_OVER:
    # The window class comes from the program's name, taken when GTK starts.
    GLib.set_prgname("gtk-notes")
    del sys.argv[1]

from gi.repository import Gdk, GdkPixbuf, Gtk  # noqa: E402


def copy_image(clipboard, width, height):
    pixbuf = GdkPixbuf.Pixbuf.new(GdkPixbuf.Colorspace.RGB, False, 8, width, height)
    pixbuf.fill(0x3366CCFF)
    clipboard.set_image(pixbuf)


def hand_over():
    clipboard = Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD)

    def store_and_quit():
        clipboard.set_can_store(None)
        clipboard.store()
        Gtk.main_quit()
        return False

    def copy(*_):
        if sys.argv[1] == "text":
            clipboard.set_text(sys.argv[2], -1)
        else:
            copy_image(clipboard, int(sys.argv[2]), int(sys.argv[3]))
        print("copied", flush=True)
        GLib.timeout_add(10, store_and_quit)
        return False

    window = Gtk.Window(title="GTK notes")
    window.set_default_size(300, 80)
    window.connect("map-event", lambda *_: GLib.idle_add(copy) and False)
    window.show_all()
    Gtk.main()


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
        copy_image(clipboard, int(sys.argv[2]), int(sys.argv[3]))
    GLib.idle_add(lambda: print("ready", flush=True) and False)
    Gtk.main()


if HAND_OVER:
    hand_over()
else:
    main()
