#pragma once

#include "Chordwell/ModifierFlags.h"

#include <QString>

namespace chordwell {

// The text of a fixed key combination on the current layout, for keys the application answers
// without a stored shortcut: keyText(Key::v, Modifier::ctrl) is "Ctrl+V", keyText(Key::escape) is "Esc".
QString keyText(qint64 keyCode, ModifierFlags modifiers = 0);

} // namespace chordwell
