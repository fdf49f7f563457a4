#pragma once

#include "Chordwell/CustomKeyboardShortcut.h"

#include <QString>

namespace chordwell {

// What can be wrong with a candidate shortcut. Only `system` is advisory: it warns but does not
// stop a commit.
struct ShortcutConflict {
    enum class Kind { missingModifier, usedByAction, reserved, system };

    Kind kind = Kind::missingModifier;
    ModifierFlags required = 0; // missingModifier
    QString name;               // usedByAction: the action's title; reserved, system: the owner
    bool systemWide = false;    // system

    static ShortcutConflict missingModifier(ModifierFlags required) { return {Kind::missingModifier, required, {}, false}; }
    static ShortcutConflict usedByAction(QString displayName) { return {Kind::usedByAction, 0, std::move(displayName), false}; }
    static ShortcutConflict reservedFor(QString name) { return {Kind::reserved, 0, std::move(name), false}; }
    static ShortcutConflict system(QString name, bool systemWide) { return {Kind::system, 0, std::move(name), systemWide}; }

    bool isAdvisoryOnly() const { return kind == Kind::system; }
    // The sentence shown for the candidate, e.g. "Ctrl+K is already used by “Add tag.”".
    QString message(const CustomKeyboardShortcut& candidate) const;

    friend bool operator==(const ShortcutConflict&, const ShortcutConflict&) = default;
};

} // namespace chordwell
