/*
 * Joins each settings tab to its view, its anchors and the dependencies both need.
 * Dependencies::live() gathers the real ones, make() builds a view from them, and anchors() tells
 * what that view can show. Search uses the same data: reaches() tells whether an entry has a
 * control, and landing() where a hit on it should go.
 */
#include "Marbletab/Views/Settings/SettingsPanes.h"

#include "Marbletab/Views/Settings/PasteSettingsView.h"
#include "Platform/UserDefaults.h"

#include <algorithm>

SettingsPanes::Dependencies SettingsPanes::Dependencies::live()
{
    Dependencies d;
    d.general = GeneralSettingsView::Dependencies::live();
    d.about = AboutView::Dependencies::live();
    d.overlay = OverlaySettingsView::Dependencies::live();
    // A pointer to the shared settings object, not owned here.
    d.pasteSettings = &platform::UserDefaults::standard();
    d.rulesPrivacy = PrivacyRulesSettingsView::Dependencies::live();
    d.keyboard = KeyboardSettingsView::Dependencies::live();
    return d;
}

const std::vector<SettingsTab>& SettingsPanes::offeredTabs()
{
    static const std::vector<SettingsTab> tabs{SettingsTab::general,  SettingsTab::overlay,      SettingsTab::paste,
                                               SettingsTab::keyboard, SettingsTab::rulesPrivacy, SettingsTab::about};
    return tabs;
}

// Reads the same list the sidebar order comes from, so the two cannot disagree.
bool SettingsPanes::offers(SettingsTab tab)
{
    const auto& tabs = offeredTabs();
    return std::find(tabs.begin(), tabs.end(), tab) != tabs.end();
}

// The view is made without a parent, so the caller must take ownership of it.
QWidget* SettingsPanes::make(SettingsTab tab, const Dependencies& dependencies, SettingsRouter& router)
{
    switch (tab) {
    case SettingsTab::general: return new GeneralSettingsView(dependencies.general, router);
    case SettingsTab::about: return new AboutView(dependencies.about, router);
    case SettingsTab::overlay: return new OverlaySettingsView(dependencies.overlay, router);
    // pasteSettings must be set for this tab, as it is dereferenced here; landing() does accept a
    // null one.
    case SettingsTab::paste: return new PasteSettingsView(*dependencies.pasteSettings, router);
    case SettingsTab::keyboard: return new KeyboardSettingsView(dependencies.keyboard, router);
    case SettingsTab::rulesPrivacy: return new PrivacyRulesSettingsView(dependencies.rulesPrivacy, router);
    }
    // Reached when no case matches. The switch has no default, so a compiler can warn when a new
    // tab is left out.
    return nullptr;
}

QStringList SettingsPanes::anchors(SettingsTab tab, const Dependencies& dependencies)
{
    switch (tab) {
    // General, About and Keyboard derive their anchors from the dependencies, so pass the same
    // ones as to make(), or search may offer a control the view lacks.
    case SettingsTab::general: return GeneralSettingsView::anchors(dependencies.general);
    case SettingsTab::about: return AboutView::anchors(dependencies.about);
    case SettingsTab::overlay: return OverlaySettingsView::anchors();
    case SettingsTab::paste: return PasteSettingsView::anchors();
    case SettingsTab::keyboard: return KeyboardSettingsView::anchors(dependencies.keyboard);
    case SettingsTab::rulesPrivacy: return PrivacyRulesSettingsView::anchors();
    }
    return {};
}

bool SettingsPanes::reaches(const SettingsIndexEntry& entry, const Dependencies& dependencies)
{
    // Both tests are needed: a tab may have no view, and an offered tab may lack this control
    // under the present dependencies.
    return offers(entry.tab) && anchors(entry.tab, dependencies).contains(entry.id);
}

QString SettingsPanes::landing(const SettingsIndexEntry& entry, const Dependencies& dependencies)
{
    // The paste tab is the one whose answer can depend on current settings; entries of other tabs
    // land on their own id.
    if (entry.tab == SettingsTab::paste && dependencies.pasteSettings)
        return PasteSettingsView::landing(entry.id, *dependencies.pasteSettings);
    return entry.id;
}
