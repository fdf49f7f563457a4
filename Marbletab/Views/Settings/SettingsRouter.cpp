/*
 * Keeps the window's navigation state and announces changes by signal. The setters stay silent
 * when the value is already set, so views may write back what they received without causing a
 * loop.
 */
#include "Marbletab/Views/Settings/SettingsRouter.h"

SettingsRouter& SettingsRouter::shared()
{
    // Never deleted, so it stays usable by objects destroyed late at exit.
    static auto* router = new SettingsRouter;
    return *router;
}

SettingsRouter::SettingsRouter(QObject* parent)
    : QObject(parent)
{
}

void SettingsRouter::setSelectedTab(SettingsTab tab)
{
    if (tab == selectedTab_)
        return;
    selectedTab_ = tab;
    Q_EMIT selectedTabChanged(tab);
}

void SettingsRouter::setPendingHighlight(std::optional<QString> id)
{
    if (id == pendingHighlight_)
        return;
    pendingHighlight_ = std::move(id);
    Q_EMIT pendingHighlightChanged();
}

void SettingsRouter::setExpanded(SettingsDisclosureGroup group, bool expanded)
{
    if (expanded == isExpanded(group))
        return;
    if (expanded)
        expandedGroups_.insert(group);
    else
        expandedGroups_.erase(group);
    Q_EMIT expandedGroupsChanged();
}

void SettingsRouter::openResult(const SettingsIndexEntry& entry)
{
    if (const std::optional<SettingsDisclosureGroup> group = entry.disclosureGroup())
        setExpanded(*group, true);
    setSelectedTab(entry.tab);
    // The anchor must be posted before the request signal, whose receivers read it at once.
    // Repeating a link leaves the anchor equal and its setter silent; the new request still
    // announces it.
    setPendingHighlight(entry.id);
    highlightRequest_ = QUuid::createUuid();
    Q_EMIT highlightRequestChanged();
}
