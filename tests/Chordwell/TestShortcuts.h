#pragma once

#include "Chordwell/CustomKeyboardShortcut.h"

// A shortcut for tests; its captured text never matters, since equality ignores it.
inline chordwell::CustomKeyboardShortcut key(qint64 code, chordwell::ModifierFlags modifiers)
{
    return chordwell::CustomKeyboardShortcut(code, modifiers, QStringLiteral("captured"));
}
