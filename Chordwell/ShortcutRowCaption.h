#pragma once

#include "Chordwell/ShortcutBinder.h"

#include <optional>
#include <vector>

namespace chordwell {

// The line under a shortcut row: why the candidate cannot be saved, why the last save of the
// action was refused, or which desktop shortcut the candidate or the stored shortcut collides
// with.
struct ShortcutRowCaption {
    enum class Kind { rejected, blocked, advisory };

    Kind kind = Kind::advisory;
    QString message;

    bool isRejection() const { return kind != Kind::advisory; }
    // "Not saved. ", "Can't save. " or "Warning. ", read before the message.
    QString accessibilityPrefix() const;
    // The symbol name of the icon: a filled circle for a refusal, a filled triangle for a warning.
    QString symbolName() const;

    // A candidate's caption: its first blocking conflict, else its first advisory one, else none.
    static std::optional<ShortcutRowCaption> forCandidate(const std::vector<ShortcutConflict>& conflicts,
                                                         const CustomKeyboardShortcut& candidate);

    // With a candidate, the candidate's caption; without one, the binder's refusal for the action,
    // else the first advisory of the stored shortcut.
    template <ShortcutAction A>
    static std::optional<ShortcutRowCaption> choose(const ShortcutBinder<A>& binder, A action,
                                                   const std::optional<CustomKeyboardShortcut>& candidate)
    {
        if (candidate)
            return forCandidate(binder.conflicts(action, *candidate), *candidate);
        if (const auto rejection = binder.rejection(action))
            return ShortcutRowCaption{Kind::rejected, rejection->message()};
        const std::vector<ShortcutConflict> advisories = binder.advisories(action);
        if (!advisories.empty())
            return ShortcutRowCaption{Kind::advisory, advisories.front().message(binder.store().shortcut(action))};
        return std::nullopt;
    }

    // Whether a commit of the candidate would be refused: a conflict that is not advisory-only.
    static bool isBlocking(const std::vector<ShortcutConflict>& conflicts);

    friend bool operator==(const ShortcutRowCaption&, const ShortcutRowCaption&) = default;
};

} // namespace chordwell
