/*
 * Reduces the state of the global hot key's binder to at most one caption by trying its sources in
 * a fixed order, and words the binder's errors as sentences. Conflicts of a candidate and
 * advisories bring their own wording; message serves only an error the binder still holds. No
 * state is kept here, so a caller asks again after each change of the binder or the candidate.
 */
#include "Marbletab/Views/Settings/GlobalHotkeyCaption.h"

using namespace chordwell;

namespace GlobalHotkeyCaption {

std::optional<ShortcutRowCaption> choose(const Binder& binder, const std::optional<CustomKeyboardShortcut>& candidate)
{
    constexpr GlobalHotkeyAction action = GlobalHotkeyAction::toggleOverlay;
    // A candidate ends the search whatever its conflicts are, so an older error never covers the
    // combination being tried.
    if (candidate)
        return ShortcutRowCaption::forCandidate(binder.conflicts(action, *candidate), *candidate);
    if (binder.lastError())
        return ShortcutRowCaption{ShortcutRowCaption::Kind::rejected, message(*binder.lastError())};
    const std::vector<ShortcutConflict> advisories = binder.advisories(action);
    // Only the first advisory is shown, even when there are several.
    if (!advisories.empty())
        return ShortcutRowCaption{ShortcutRowCaption::Kind::advisory,
                                  advisories.front().message(binder.store().shortcut(action))};
    return std::nullopt;
}

QString message(const GlobalHotkeyError& error)
{
    // Only this kind reads attempted and kept; the rest are told apart by their conflict.
    if (error.kind == GlobalHotkeyError::Kind::rejectedByOS)
        return error.attempted.resolvedDisplayName() + QStringLiteral(" is reserved by the desktop. Kept ") +
               error.kept.resolvedDisplayName() + QStringLiteral(".");
    const ShortcutConflict& conflict = error.conflict;
    switch (conflict.kind) {
    case ShortcutConflict::Kind::missingModifier:
        return QStringLiteral("A global shortcut needs ") + modifierName(Modifier::ctrl) + QStringLiteral(", ") +
               modifierName(Modifier::alt) + QStringLiteral(", or ") + modifierName(Modifier::super) +
               QStringLiteral(".");
    case ShortcutConflict::Kind::usedByAction:
        return QStringLiteral("That shortcut is already used by \u201C") + conflict.name + QStringLiteral(".\u201D");
    case ShortcutConflict::Kind::reserved:
        return QStringLiteral("That shortcut is reserved for \u201C") + conflict.name + QStringLiteral(".\u201D");
    case ShortcutConflict::Kind::system:
        return QStringLiteral("That shortcut is used by the desktop for \u201C") + conflict.name + QStringLiteral(".\u201D");
    }
    // Reached when the kind matches no case; the text is then empty.
    return {};
}

} // namespace GlobalHotkeyCaption
