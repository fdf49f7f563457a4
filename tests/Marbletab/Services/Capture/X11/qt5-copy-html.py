#!/usr/bin/python3
"""A Qt 5 application copying HTML alone, as some web applications do (no plain-text form).

    qt5-copy-html.py HTML

Prints "ready" once the copy is made and serves it until killed.
"""
import sys

from PyQt5.QtCore import QMimeData, QTimer
from PyQt5.QtWidgets import QApplication


def main():
    app = QApplication(sys.argv)
    data = QMimeData()
    data.setHtml(sys.argv[1])
    app.clipboard().setMimeData(data)
    QTimer.singleShot(0, lambda: print("ready", flush=True))
    app.exec_()


main()
