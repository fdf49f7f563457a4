/*
 * Translates a Qt key event into the form the shortcut code uses: position from the native scan
 * code, modifiers bit by bit, text from the current layout.
 */
#include "Chordwell/KeyEventValue.h"

#include "Platform/KeyPositionTable.h"
#include "Platform/KeyboardLayout.h"

#include <QKeyEvent>

namespace chordwell {

std::optional<KeyEventValue> KeyEventValue::fromQKeyEvent(const QKeyEvent& event)
{
    if (event.type() != QEvent::KeyPress && event.type() != QEvent::KeyRelease)
        return std::nullopt;
    const std::optional<qint64> keyCode = platform::KeyPositionTable::virtualKeyCode(event.nativeScanCode());
    // Keys missing from the position table stop here, so no value carries a made-up key code.
    if (!keyCode)
        return std::nullopt;

    KeyEventValue value;
    value.type = event.type() == QEvent::KeyPress ? Type::keyDown : Type::keyUp;
    value.keyCode = *keyCode;
    const Qt::KeyboardModifiers qt = event.modifiers();
    if (qt & Qt::ControlModifier)
        value.modifiers |= Modifier::ctrl;
    if (qt & Qt::AltModifier)
        value.modifiers |= Modifier::alt;
    if (qt & Qt::MetaModifier)
        value.modifiers |= Modifier::super;
    if (qt & Qt::ShiftModifier)
        value.modifiers |= Modifier::shift;
    if (qt & Qt::KeypadModifier)
        value.modifiers |= Modifier::numericPad;
    // Only Shift is passed on, so Ctrl+V yields "v" and not a control character. Without a layout
    // the text stays nullopt.
    if (auto layout = platform::KeyboardLayout::current())
        value.charactersIgnoringModifiers = layout->characters(*keyCode, qt & Qt::ShiftModifier);
    value.isRepeat = event.isAutoRepeat();
    return value;
}

} // namespace chordwell
