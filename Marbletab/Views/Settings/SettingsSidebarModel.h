#pragma once

#include "Marbletab/Views/Settings/SettingsIndexEntry.h"
#include "Marbletab/Views/Settings/SettingsTab.h"

#include <QList>
#include <QString>

#include <functional>
#include <vector>

// What the settings sidebar lists for the search field's text: the tabs while the text is blank,
// else the search hits that lead to a control, or one line saying there are none.
struct SettingsSidebarModel {
    enum class Mode { tabs, hits, noResults };

    Mode mode = Mode::tabs;
    std::vector<SettingsTab> tabs;
    QList<SettingsIndexEntry> hits;
    // "No results for “<query as typed>”".
    QString noResultsText;

    static SettingsSidebarModel make(const QString& query, const std::vector<SettingsTab>& offeredTabs,
                                     const std::function<bool(const SettingsIndexEntry&)>& reaches);
};
