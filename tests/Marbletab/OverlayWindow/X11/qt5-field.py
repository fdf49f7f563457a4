#!/usr/bin/python3
# A Qt 5 text field, focused: Qt 5 reports its caret offset on the accessibility bus but no
# bounds for it. Prints "ready <pid>" once focused, then "frame:x,y,w,h", the field's frame in
# screen coordinates.
import os
import sys

from PyQt5.QtCore import QTimer
from PyQt5.QtWidgets import QApplication, QLineEdit, QVBoxLayout, QWidget


def main():
    app = QApplication(sys.argv)
    window = QWidget()
    window.setWindowTitle("Qt 5 field")
    layout = QVBoxLayout(window)
    field = QLineEdit(window)
    field.setAccessibleName("qt5 field")
    field.setText("caret at the end")
    layout.addWidget(field)
    window.resize(400, 80)
    window.move(220, 260)
    window.show()
    window.activateWindow()
    field.setFocus()

    def poll():
        if field.hasFocus() and window.isActiveWindow():
            timer.stop()
            field.end(False)
            origin = field.mapToGlobal(field.rect().topLeft())
            print("ready %d" % os.getpid(), flush=True)
            print("frame:%d,%d,%d,%d" % (origin.x(), origin.y(), field.width(), field.height()), flush=True)

    timer = QTimer()
    timer.timeout.connect(poll)
    timer.start(20)
    sys.exit(app.exec_())


main()
