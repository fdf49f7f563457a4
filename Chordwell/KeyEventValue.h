#pragma once

#include "Chordwell/ModifierFlags.h"

#include <QString>

#include <optional>

class QKeyEvent;

namespace chordwell {

// One key event as the shortcut code sees it: the key's US-ANSI virtual key code (by position),
// the modifiers in stored bits, and what the key types with no modifier but Shift on the current
// layout.
struct KeyEventValue {
    enum class Type { keyDown, keyUp };

    Type type = Type::keyDown;
    qint64 keyCode = 0;
    ModifierFlags modifiers = 0;
    std::optional<QString> charactersIgnoringModifiers;
    bool isRepeat = false;

    // A key press or release of Qt's xcb platform (its native scan code is the X11 keycode);
    // nullopt for other event types and for keys without a known position.
    static std::optional<KeyEventValue> fromQKeyEvent(const QKeyEvent& event);
};

} // namespace chordwell
