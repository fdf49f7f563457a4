#pragma once

#include "Chordwell/CustomKeyboardShortcut.h"

#include <QString>

#include <optional>
#include <vector>

namespace chordwell {

// Which key combinations the desktop itself already uses, for advisory conflict warnings. Linux
// desktops keep no readable table of their own shortcuts, so a fixed table of well-known
// combinations answers.
class SystemShortcutState {
public:
    enum class Scope { systemWideOnly, all };

    struct CuratedEntry {
        qint64 keyCode = 0;
        ModifierFlags modifiers = 0;
        QString name;
        bool systemWide = false;
        friend bool operator==(const CuratedEntry&, const CuratedEntry&) = default;
    };

    struct Ownership {
        QString name;
        bool systemWide = false;
        friend bool operator==(const Ownership&, const Ownership&) = default;
    };

    static SystemShortcutState live();

    const std::vector<CuratedEntry>& curated() const;

    std::optional<Ownership> ownership(const CustomKeyboardShortcut& shortcut, Scope scope) const;
    std::optional<QString> owner(const CustomKeyboardShortcut& shortcut, Scope scope) const;
};

} // namespace chordwell
