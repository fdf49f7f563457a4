#pragma once

#include "Marbletab/Views/Settings/AboutView.h"
#include "Marbletab/Views/Settings/GeneralSettingsView.h"
#include "Marbletab/Views/Settings/KeyboardSettingsView.h"
#include "Marbletab/Views/Settings/OverlaySettingsView.h"
#include "Marbletab/Views/Settings/PrivacyRulesSettingsView.h"
#include "Marbletab/Views/Settings/SettingsIndexEntry.h"
#include "Marbletab/Views/Settings/SettingsTab.h"

#include <QStringList>

#include <vector>

class QWidget;
class SettingsRouter;

// The tab views of the settings window, in one place: a tab is offered (in the sidebar and in
// search hits) only when it has a view here. A new tab's view is added to offeredTabs(), make()
// and anchors().
class SettingsPanes {
public:
    struct Dependencies {
        GeneralSettingsView::Dependencies general;
        AboutView::Dependencies about;
        OverlaySettingsView::Dependencies overlay;
        platform::UserDefaults* pasteSettings = nullptr;
        PrivacyRulesSettingsView::Dependencies rulesPrivacy;
        KeyboardSettingsView::Dependencies keyboard;
        static Dependencies live();
    };

    // The tabs with a view, in sidebar order.
    static const std::vector<SettingsTab>& offeredTabs();
    static bool offers(SettingsTab tab);
    // A new view of the tab; nullptr for a tab that has none.
    static QWidget* make(SettingsTab tab, const Dependencies& dependencies, SettingsRouter& router);
    // The anchors the tab's view can show.
    static QStringList anchors(SettingsTab tab, const Dependencies& dependencies);
    // Whether choosing this search entry leads to a control on screen.
    static bool reaches(const SettingsIndexEntry& entry, const Dependencies& dependencies);
    // The anchor a hit on this entry leads to: the entry's own, or, for a field shown only under
    // a choice that is not made now, the control of that choice.
    static QString landing(const SettingsIndexEntry& entry, const Dependencies& dependencies);
};
