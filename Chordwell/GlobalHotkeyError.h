#pragma once

#include "Chordwell/ShortcutConflict.h"

namespace chordwell {

// Why a global hot-key commit did not take effect.
struct GlobalHotkeyError {
    enum class Kind {
        refused,      // the rules refused the candidate; nothing changed
        rejectedByOS, // the X server refused the grab; the previous shortcut was restored
    };

    Kind kind = Kind::refused;
    ShortcutConflict conflict;        // refused
    CustomKeyboardShortcut attempted; // rejectedByOS
    CustomKeyboardShortcut kept;      // rejectedByOS

    static GlobalHotkeyError refused(ShortcutConflict conflict) { return {Kind::refused, std::move(conflict), {}, {}}; }
    static GlobalHotkeyError rejectedByOS(CustomKeyboardShortcut attempted, CustomKeyboardShortcut kept)
    {
        return {Kind::rejectedByOS, {}, std::move(attempted), std::move(kept)};
    }

    friend bool operator==(const GlobalHotkeyError&, const GlobalHotkeyError&) = default;
};

} // namespace chordwell
