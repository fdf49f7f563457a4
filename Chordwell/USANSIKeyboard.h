#pragma once

#include "Chordwell/KeyEventValue.h"

#include <QChar>
#include <QString>

#include <optional>

namespace chordwell {

// Fixed tables of the US-ANSI keyboard: which key code each letter has there, and the names of
// the special keys.
class USANSIKeyboard {
public:
    USANSIKeyboard() = delete;

    static std::optional<QChar> letter(qint64 keyCode);
    // Case-insensitive; nullopt unless the text is one letter a–z.
    static std::optional<qint64> keyCode(const QString& letter);
    // The ASCII letter a–z the event types (lower-cased), if that is all it types.
    static std::optional<QChar> producedLetter(const KeyEventValue& event);
    static std::optional<QString> specialKeyName(qint64 keyCode);
    // The modifier keys themselves (Ctrl, Shift, Caps Lock, Alt, Super, Fn, left and right), which
    // type nothing and never make a shortcut on their own.
    static bool isModifierKey(qint64 keyCode);
};

} // namespace chordwell
