/*
 * Maps a search entry's id to the collapsible group that hides its control. The router uses the
 * answer to open that group before it highlights the control.
 */
#include "Marbletab/Views/Settings/SettingsIndexEntry.h"

std::optional<SettingsDisclosureGroup> SettingsIndexEntry::disclosureGroup() const
{
    // The ids are matched whole, not by their prefix: "general.showTabs" is in a group, but
    // another "general." id is not unless listed. An id missing here leaves its group closed on a
    // deep link.
    static const QStringList dataMaintenance{
        QStringLiteral("advanced.importHistory"), QStringLiteral("advanced.exportHistory"),
        QStringLiteral("advanced.clearLinkCache"), QStringLiteral("advanced.resetStatistics"),
    };
    static const QStringList demoScreenshots{
        QStringLiteral("demo.scenario"), QStringLiteral("demo.disable"), QStringLiteral("demo.appearance"),
    };
    static const QStringList visibleControls{
        QStringLiteral("general.showTabs"),    QStringLiteral("general.showFilterBar"),
        QStringLiteral("general.showToolbar"), QStringLiteral("general.showSearch"),
        QStringLiteral("general.resetChromeOnReopen"),
    };
    if (dataMaintenance.contains(id))
        return SettingsDisclosureGroup::dataMaintenance;
    if (demoScreenshots.contains(id))
        return SettingsDisclosureGroup::demoScreenshots;
    if (visibleControls.contains(id))
        return SettingsDisclosureGroup::visibleControls;
    return std::nullopt;
}
