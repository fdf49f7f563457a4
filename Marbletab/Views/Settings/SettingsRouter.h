#pragma once

#include "Marbletab/Views/Settings/SettingsDisclosureGroup.h"
#include "Marbletab/Views/Settings/SettingsIndexEntry.h"
#include "Marbletab/Views/Settings/SettingsTab.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>
#include <set>

// All navigation state of the settings window, for the life of the process: the selected tab,
// the open groups, and the control a deep link waits to scroll to and highlight. Code outside the
// window steers it by changing this state, never by calling into a view. Main thread only.
class SettingsRouter : public QObject {
    Q_OBJECT
public:
    static SettingsRouter& shared();
    explicit SettingsRouter(QObject* parent = nullptr);

    SettingsTab selectedTab() const { return selectedTab_; }
    void setSelectedTab(SettingsTab tab);

    // The anchor id a deep link wants shown and pulsed, until its control clears it.
    const std::optional<QString>& pendingHighlight() const { return pendingHighlight_; }
    void setPendingHighlight(std::optional<QString> id);
    // Renewed by every deep link; its value means nothing else.
    const QUuid& highlightRequest() const { return highlightRequest_; }

    const std::set<SettingsDisclosureGroup>& expandedGroups() const { return expandedGroups_; }
    bool isExpanded(SettingsDisclosureGroup group) const { return expandedGroups_.count(group) > 0; }
    void setExpanded(SettingsDisclosureGroup group, bool expanded);

    // The deep link: opens the entry's group, selects its tab, posts its anchor and renews the
    // request, in that order.
    void openResult(const SettingsIndexEntry& entry);

Q_SIGNALS:
    void selectedTabChanged(SettingsTab tab);
    void expandedGroupsChanged();
    void pendingHighlightChanged();
    void highlightRequestChanged();

private:
    SettingsTab selectedTab_ = SettingsTab::general;
    std::optional<QString> pendingHighlight_;
    QUuid highlightRequest_ = QUuid::createUuid();
    std::set<SettingsDisclosureGroup> expandedGroups_;
};
