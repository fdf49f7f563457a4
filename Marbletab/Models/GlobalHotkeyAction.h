#pragma once

#include "Chordwell/ShortcutAction.h"

#include <QString>

#include <optional>
#include <vector>

// The actions bound to system-wide hot keys.
enum class GlobalHotkeyAction { toggleOverlay };

QString toString(GlobalHotkeyAction action);
std::optional<GlobalHotkeyAction> globalHotkeyActionFromString(const QString& rawValue);

template <>
struct chordwell::ShortcutActionTraits<GlobalHotkeyAction> {
    static const std::vector<GlobalHotkeyAction>& allCases();
    static QString rawValue(GlobalHotkeyAction action) { return toString(action); }
    static std::optional<GlobalHotkeyAction> fromRawValue(const QString& raw) { return globalHotkeyActionFromString(raw); }
    static QString displayName(GlobalHotkeyAction action);
    static QString category(GlobalHotkeyAction action);
    // Super+Shift+V: Ctrl+Shift+V is the terminals' paste key and must stay theirs.
    static chordwell::CustomKeyboardShortcut defaultShortcut(GlobalHotkeyAction action);
};
