/*
 * Turns a list of conflicts into the caption under a shortcut row and gives each kind of caption
 * its spoken prefix and icon. The kind is decided once, in forCandidate, and the other methods
 * derive from it.
 */
#include "Chordwell/ShortcutRowCaption.h"

#include <algorithm>

namespace chordwell {

QString ShortcutRowCaption::accessibilityPrefix() const
{
    switch (kind) {
    case Kind::rejected: return QStringLiteral("Not saved. ");
    case Kind::blocked: return QStringLiteral("Can't save. ");
    case Kind::advisory: return QStringLiteral("Warning. ");
    }
    return {};
}

QString ShortcutRowCaption::symbolName() const
{
    return isRejection() ? QStringLiteral("exclamationmark.circle.fill") : QStringLiteral("exclamationmark.triangle.fill");
}

std::optional<ShortcutRowCaption> ShortcutRowCaption::forCandidate(const std::vector<ShortcutConflict>& conflicts,
                                                                   const CustomKeyboardShortcut& candidate)
{
    // Blocking conflicts are searched first, so an advisory listed earlier can't hide the reason a
    // save is refused: for [advisory, blocking] the caption is blocked and carries the second
    // conflict's message.
    const auto blocking = std::find_if(conflicts.begin(), conflicts.end(),
                                       [](const ShortcutConflict& c) { return !c.isAdvisoryOnly(); });
    if (blocking != conflicts.end())
        return ShortcutRowCaption{Kind::blocked, blocking->message(candidate)};
    if (!conflicts.empty())
        return ShortcutRowCaption{Kind::advisory, conflicts.front().message(candidate)};
    return std::nullopt;
}

// Uses the same test as forCandidate, so a candidate is blocking exactly when its caption has the
// kind blocked. An empty list blocks nothing.
bool ShortcutRowCaption::isBlocking(const std::vector<ShortcutConflict>& conflicts)
{
    return std::any_of(conflicts.begin(), conflicts.end(), [](const ShortcutConflict& c) { return !c.isAdvisoryOnly(); });
}

} // namespace chordwell
