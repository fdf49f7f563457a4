#pragma once

#include "Marbletab/Views/Settings/SettingsDisclosureGroup.h"
#include "Marbletab/Views/Settings/SettingsTab.h"

#include <QString>
#include <QStringList>

#include <optional>

// One control the settings search finds: its anchor id ("area.setting", also the id the control
// carries for deep links), the title shown and matched, further words matched but never shown,
// and the tab that holds it.
struct SettingsIndexEntry {
    QString id;
    QString title;
    QStringList keywords;
    SettingsTab tab = SettingsTab::general;

    // The group that must be open for the control to show, if any.
    std::optional<SettingsDisclosureGroup> disclosureGroup() const;

    friend bool operator==(const SettingsIndexEntry&, const SettingsIndexEntry&) = default;
};
