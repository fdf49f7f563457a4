/*
 * Turns modifier bits into text, in one order for shortcut prefixes and another for prose. Both
 * walk their order table, so bits outside the four shortcut modifiers add nothing.
 */
#include "Chordwell/ModifierFlags.h"

#include <QStringList>

#include <array>

namespace chordwell {

namespace {

// How a shortcut reads on Linux desktops ("Ctrl+Shift+V", "Super+Alt+K").
constexpr std::array<ModifierFlags, 4> kShortcutOrder = {
    Modifier::ctrl, Modifier::super, Modifier::alt, Modifier::shift};
// Prose lists keep the order the messages were written in: Super, Alt, Shift, Ctrl.
constexpr std::array<ModifierFlags, 4> kProseOrder = {
    Modifier::super, Modifier::alt, Modifier::shift, Modifier::ctrl};

} // namespace

QString modifierName(ModifierFlags singleFlag)
{
    // Matches one exact flag; a combination such as ctrl | shift gives empty text.
    switch (singleFlag) {
    case Modifier::ctrl: return QStringLiteral("Ctrl");
    case Modifier::alt: return QStringLiteral("Alt");
    case Modifier::super: return QStringLiteral("Super");
    case Modifier::shift: return QStringLiteral("Shift");
    default: return {};
    }
}

QString symbols(ModifierFlags flags)
{
    QString text;
    for (ModifierFlags flag : kShortcutOrder) {
        if (flags & flag)
            text += modifierName(flag) + QLatin1Char('+');
    }
    return text;
}

QString symbolList(ModifierFlags flags)
{
    QStringList names;
    for (ModifierFlags flag : kProseOrder) {
        if (flags & flag)
            names << modifierName(flag);
    }
    // Covers none and one, and keeps takeLast off an empty list.
    if (names.size() < 2)
        return names.join(QString());
    const QString last = names.takeLast();
    // Two names give "Super or Ctrl", since the joined part is then a single name.
    return names.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
}

} // namespace chordwell
