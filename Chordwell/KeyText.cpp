/*
 * Wraps the combination in a temporary shortcut to reuse its display rules.
 */
#include "Chordwell/KeyText.h"

#include "Chordwell/CustomKeyboardShortcut.h"

namespace chordwell {

QString keyText(qint64 keyCode, ModifierFlags modifiers)
{
    return CustomKeyboardShortcut(keyCode, modifiers, QString()).resolvedDisplayName();
}

} // namespace chordwell
