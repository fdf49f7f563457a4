/*
 * Works out what the sidebar should list, without touching a widget.
 */
#include "Marbletab/Views/Settings/SettingsSidebarModel.h"

#include "Marbletab/Views/Settings/SettingsSearchIndex.h"

SettingsSidebarModel SettingsSidebarModel::make(const QString& query, const std::vector<SettingsTab>& offeredTabs,
                                                const std::function<bool(const SettingsIndexEntry&)>& reaches)
{
    SettingsSidebarModel model;
    // The mode keeps its default, tabs, and hits stay empty.
    if (query.trimmed().isEmpty()) {
        model.tabs = offeredTabs;
        return model;
    }
    for (const SettingsIndexEntry& entry : SettingsSearchIndex::results(query)) {
        if (reaches(entry))
            model.hits.push_back(entry);
    }
    // Tested after filtering, so a query whose matches all fail `reaches` also ends as noResults.
    if (model.hits.isEmpty()) {
        model.mode = Mode::noResults;
        model.noResultsText = QStringLiteral("No results for “") + query + QStringLiteral("”");
    } else {
        model.mode = Mode::hits;
    }
    return model;
}
