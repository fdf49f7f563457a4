#pragma once

#include "Chordwell/KeyEventValue.h"
#include "Chordwell/ModifierFlags.h"

#include <QHashFunctions>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <optional>

namespace platform {
class KeyboardLayout;
}

namespace chordwell {

// The text of a shortcut as people read it on Linux: modifier names joined by "+" in the order
// Ctrl, Super, Alt, Shift, then the key ("Ctrl+Shift+V"; "Ctrl+Shift" when the key has no text).
// Every shortcut text of the application is made here.
QString shortcutText(ModifierFlags modifiers, const QString& keyText);

// One key plus modifiers, with the text captured when it was made. Letters are kept by the key
// code they have on a US-ANSI keyboard, all other keys by their position.
struct CustomKeyboardShortcut {
    qint64 keyCode = -1;
    ModifierFlags modifiers = 0;
    QString displayName = QStringLiteral("None");

    CustomKeyboardShortcut() = default;
    CustomKeyboardShortcut(qint64 keyCode, ModifierFlags modifiers, QString displayName)
        : keyCode(keyCode), modifiers(modifiers), displayName(std::move(displayName))
    {
    }

    // The unbound shortcut: key code −1, no modifiers, "None".
    static CustomKeyboardShortcut none() { return {}; }
    // A shortcut whose captured text is its text on the US layout (for built-in defaults).
    static CustomKeyboardShortcut withUSDisplayName(qint64 keyCode, ModifierFlags modifiers);

    // From a key event: letters by their US-ANSI key code, only the four shortcut modifiers.
    static CustomKeyboardShortcut fromEvent(const KeyEventValue& event);
    static qint64 storedKeyCode(const KeyEventValue& event);
    static QString displayNameFor(const KeyEventValue& event);

    bool isUnbound() const { return keyCode < 0; }
    bool hasModifier(ModifierFlags flags) const { return (modifiers & flags) != 0; }

    // The text to show now, on the current keyboard layout (or on the one given).
    QString resolvedDisplayName() const;
    QString resolvedDisplayName(const platform::KeyboardLayout* layout) const;

    // Equality ignores the captured text.
    friend bool operator==(const CustomKeyboardShortcut& a, const CustomKeyboardShortcut& b)
    {
        return a.keyCode == b.keyCode && a.modifiers == b.modifiers;
    }

    // The stored record {"keyCode", "displayName", "modifiers"}.
    nlohmann::ordered_json toJson() const;
    // Strict: every key present with its type; nullopt with *error set otherwise.
    static std::optional<CustomKeyboardShortcut> fromJson(const nlohmann::ordered_json& json, QString* error = nullptr);
};

inline size_t qHash(const CustomKeyboardShortcut& s, size_t seed = 0)
{
    return qHashMulti(seed, s.keyCode, s.modifiers);
}

} // namespace chordwell

template <>
struct std::hash<chordwell::CustomKeyboardShortcut> {
    size_t operator()(const chordwell::CustomKeyboardShortcut& s) const noexcept { return qHash(s); }
};
