#pragma once

#include "Marbletab/Utilities/EnumText.h"

#include <QString>

#include <array>

// The tabs of the settings window, in sidebar order.
enum class SettingsTab { general, overlay, paste, keyboard, rulesPrivacy, about };

inline constexpr std::array<SettingsTab, 6> allSettingsTabs{SettingsTab::general,  SettingsTab::overlay,
                                                            SettingsTab::paste,    SettingsTab::keyboard,
                                                            SettingsTab::rulesPrivacy, SettingsTab::about};

// The case name, as the window remembers its last tab.
QString toString(SettingsTab tab);
template <>
std::optional<SettingsTab> fromString<SettingsTab>(QStringView text);

// What the sidebar and the search hits show for a tab.
QString settingsTabTitle(SettingsTab tab);
QString settingsTabSymbol(SettingsTab tab);
