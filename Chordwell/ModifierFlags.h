#pragma once

#include <QString>
#include <QtGlobal>

namespace chordwell {

// Modifier flags keep the stored bit values of the shortcut format (bits first assigned to the
// Command, Option and Control keys of another platform), so every stored shortcut and every
// constant keeps its meaning. The names are the keys they stand for here.
using ModifierFlags = quint64;

namespace Modifier {
inline constexpr ModifierFlags capsLock = 0x10000;
inline constexpr ModifierFlags shift = 0x20000;
inline constexpr ModifierFlags super = 0x40000;
inline constexpr ModifierFlags alt = 0x80000;
inline constexpr ModifierFlags ctrl = 0x100000;
inline constexpr ModifierFlags numericPad = 0x200000;
inline constexpr ModifierFlags help = 0x400000;
inline constexpr ModifierFlags function = 0x800000;
// The four modifiers a shortcut is made of.
inline constexpr ModifierFlags shortcutMask = shift | super | alt | ctrl;
} // namespace Modifier

// The Linux name of each shortcut modifier: "Ctrl", "Alt", "Super", "Shift".
QString modifierName(ModifierFlags singleFlag);

// The names of the flags present as a shortcut prefix, in the order Ctrl, Super, Alt, Shift,
// each followed by "+": "Ctrl+Shift+". No shortcut modifier gives the empty text.
QString symbols(ModifierFlags flags);

// The names as prose for messages, in the order Super, Alt, Shift, Ctrl: one name alone, or all
// but the last joined by ", " and then " or " and the last ("Super, Alt or Ctrl").
QString symbolList(ModifierFlags flags);

} // namespace chordwell
