/*
 * Provides three preset policies and the two checks a binder runs against them. The presets start
 * with no reserved shortcuts.
 */
#include "Chordwell/ShortcutPolicy.h"

namespace chordwell {

namespace {
// Shift is left out: Shift+K fails this floor, while Ctrl+Shift+K meets it through Ctrl.
constexpr ModifierFlags kFloor = Modifier::super | Modifier::alt | Modifier::ctrl;
}

ShortcutPolicy ShortcutPolicy::localAccelerator()
{
    return {kFloor, SystemShortcutState::Scope::systemWideOnly, {}};
}

ShortcutPolicy ShortcutPolicy::globalHotkey()
{
    return {kFloor, SystemShortcutState::Scope::all, {}};
}

ShortcutPolicy ShortcutPolicy::unrestricted()
{
    return {0, SystemShortcutState::Scope::systemWideOnly, {}};
}

bool ShortcutPolicy::meetsFloor(const CustomKeyboardShortcut& candidate) const
{
    // A floor of 0 means no requirement, so it passes before any flag is tested.
    return modifierFloor == 0 || candidate.hasModifier(modifierFloor);
}

std::optional<ReservedShortcut> ShortcutPolicy::reservation(const CustomKeyboardShortcut& candidate) const
{
    for (const ReservedShortcut& entry : reserved) {
        if (entry.shortcut == candidate)
            return entry;
    }
    return std::nullopt;
}

} // namespace chordwell
