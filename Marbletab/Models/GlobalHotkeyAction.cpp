/*
 * Gives the hot key action its text name and the traits Chordwell asks for. toString() and
 * globalHotkeyActionFromString() must keep the same spelling, or a written name no longer reads
 * back.
 */
#include "Marbletab/Models/GlobalHotkeyAction.h"

#include "Chordwell/KeyCodes.h"

QString toString(GlobalHotkeyAction action)
{
    switch (action) {
    case GlobalHotkeyAction::toggleOverlay: return QStringLiteral("toggleOverlay");
    }
    return {};
}

std::optional<GlobalHotkeyAction> globalHotkeyActionFromString(const QString& rawValue)
{
    if (rawValue == QLatin1String("toggleOverlay"))
        return GlobalHotkeyAction::toggleOverlay;
    return std::nullopt;
}

const std::vector<GlobalHotkeyAction>& chordwell::ShortcutActionTraits<GlobalHotkeyAction>::allCases()
{
    static const std::vector<GlobalHotkeyAction> all = {GlobalHotkeyAction::toggleOverlay};
    return all;
}

// The argument is ignored, here and in the two functions below, so a second action would share
// this name, category and default shortcut until each tells them apart.
QString chordwell::ShortcutActionTraits<GlobalHotkeyAction>::displayName(GlobalHotkeyAction)
{
    return QStringLiteral("Show clipboard history");
}

QString chordwell::ShortcutActionTraits<GlobalHotkeyAction>::category(GlobalHotkeyAction)
{
    return QStringLiteral("Hotkeys");
}

chordwell::CustomKeyboardShortcut chordwell::ShortcutActionTraits<GlobalHotkeyAction>::defaultShortcut(GlobalHotkeyAction)
{
    return CustomKeyboardShortcut::withUSDisplayName(chordwell::Key::v, Modifier::super | Modifier::shift);
}
