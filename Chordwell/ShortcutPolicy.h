#pragma once

#include "Chordwell/ReservedShortcut.h"
#include "Chordwell/SystemShortcutState.h"

#include <optional>
#include <vector>

namespace chordwell {

// The rules a binder applies before it stores a shortcut.
struct ShortcutPolicy {
    // Empty: no requirement; otherwise a shortcut must hold at least one of these flags.
    ModifierFlags modifierFloor = 0;
    SystemShortcutState::Scope systemScope = SystemShortcutState::Scope::systemWideOnly;
    std::vector<ReservedShortcut> reserved;

    static ShortcutPolicy localAccelerator();
    static ShortcutPolicy globalHotkey();
    static ShortcutPolicy unrestricted();

    bool meetsFloor(const CustomKeyboardShortcut& candidate) const;
    // The first reserved entry with the candidate's key code and exact modifiers.
    std::optional<ReservedShortcut> reservation(const CustomKeyboardShortcut& candidate) const;

    friend bool operator==(const ShortcutPolicy&, const ShortcutPolicy&) = default;
};

} // namespace chordwell
