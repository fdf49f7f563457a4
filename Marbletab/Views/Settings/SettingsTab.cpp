/*
 * Gives each settings tab a name for storage, a title and a symbol name. The three switches have
 * no default branch, so compilers that check enum switches can point out a tab that was added
 * without its texts.
 */
#include "Marbletab/Views/Settings/SettingsTab.h"

// These names are for storage, not display: changing one would orphan a value already saved under
// it.
QString toString(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::general: return QStringLiteral("general");
    case SettingsTab::overlay: return QStringLiteral("overlay");
    case SettingsTab::paste: return QStringLiteral("paste");
    case SettingsTab::keyboard: return QStringLiteral("keyboard");
    case SettingsTab::rulesPrivacy: return QStringLiteral("rulesPrivacy");
    case SettingsTab::about: return QStringLiteral("about");
    }
    // Reached only by a value outside the enumeration.
    return QStringLiteral("general");
}

template <>
std::optional<SettingsTab> fromString<SettingsTab>(QStringView text)
{
    // Only tabs listed in allSettingsTabs are candidates here.
    return enumFromString(text, allSettingsTabs);
}

QString settingsTabTitle(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::general: return QStringLiteral("General");
    case SettingsTab::overlay: return QStringLiteral("Overlay");
    case SettingsTab::paste: return QStringLiteral("Paste");
    case SettingsTab::keyboard: return QStringLiteral("Keyboard");
    case SettingsTab::rulesPrivacy: return QStringLiteral("Privacy & Rules");
    case SettingsTab::about: return QStringLiteral("About");
    }
    return {};
}

// The sidebar's icons and the search hits both look up these names, so a new one has to exist for
// both.
QString settingsTabSymbol(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::general: return QStringLiteral("gear");
    case SettingsTab::overlay: return QStringLiteral("macwindow");
    case SettingsTab::paste: return QStringLiteral("doc.on.clipboard");
    case SettingsTab::keyboard: return QStringLiteral("keyboard");
    case SettingsTab::rulesPrivacy: return QStringLiteral("hand.raised");
    case SettingsTab::about: return QStringLiteral("info.circle");
    }
    return {};
}
