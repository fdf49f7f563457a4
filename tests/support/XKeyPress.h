#pragma once

// Key events as Qt's xcb platform delivers them (the X keycode as native scan code), so the
// shortcut code sees the key's position: a press is first offered as a shortcut, then sent.
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace testsupport {

// X keycodes of keys the tests press.
namespace xkey {
inline constexpr quint32 escape = 9, backSpace = 22, tab = 23, q = 24, returnKey = 36, controlL = 37, j = 44, k = 45,
                         shiftL = 50, altL = 64, kpEnter = 104, superL = 133;
}

// Returns whether the target claimed the press before the window's shortcuts could take it.
inline bool pressKey(QWidget* target, int qtKey, quint32 xKeycode, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent offer(QEvent::ShortcutOverride, qtKey, modifiers, xKeycode, 0, 0);
    QApplication::sendEvent(target, &offer);
    QKeyEvent down(QEvent::KeyPress, qtKey, modifiers, xKeycode, 0, 0);
    QApplication::sendEvent(target, &down);
    return offer.isAccepted();
}

inline void releaseKey(QWidget* target, int qtKey, quint32 xKeycode, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent up(QEvent::KeyRelease, qtKey, modifiers, xKeycode, 0, 0);
    QApplication::sendEvent(target, &up);
}

} // namespace testsupport
