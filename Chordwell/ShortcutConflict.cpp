/*
 * Turns a conflict into the sentence shown to the user, choosing the wording by kind and putting
 * the candidate's display name first.
 */
#include "Chordwell/ShortcutConflict.h"

#include <bit>

namespace chordwell {

QString ShortcutConflict::message(const CustomKeyboardShortcut& candidate) const
{
    const QString shortcut = candidate.resolvedDisplayName();
    switch (kind) {
    case Kind::missingModifier: {
        // Counts the required flags to pick the wording: Ctrl alone gives "needs", while Ctrl, Alt
        // and Super give 3 and "needs at least one of".
        const int count = std::popcount(required & Modifier::shortcutMask);
        if (count == 0)
            return shortcut + QStringLiteral(" is not allowed here.");
        if (count == 1)
            return shortcut + QStringLiteral(" needs ") + symbolList(required) + QStringLiteral(".");
        return shortcut + QStringLiteral(" needs at least one of ") + symbolList(required) + QStringLiteral(".");
    }
    case Kind::usedByAction:
        return shortcut + QStringLiteral(" is already used by \u201C") + name + QStringLiteral(".\u201D");
    case Kind::reserved:
        return shortcut + QStringLiteral(" is reserved for \u201C") + name + QStringLiteral(".\u201D");
    case Kind::system:
        // A name starting in lower case reads as part of the sentence and goes unquoted; others
        // are quoted as titles. The empty check guards at(0).
        if (!name.isEmpty() && name.at(0).isLower())
            return shortcut + QStringLiteral(" is used by ") + name + QStringLiteral(".");
        return shortcut + QStringLiteral(" is used by the desktop for \u201C") + name + QStringLiteral(".\u201D");
    }
    return shortcut;
}

} // namespace chordwell
