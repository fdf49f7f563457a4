/*
 * Gives the overlay typed access to one settings store, each getter and setter passing that store
 * to a key object from SettingsKeys. Only the chrome elements involve a decision: showSetting()
 * reads an element's own switch, and isChromeVisible() lets the shared override win over it. The
 * store is held by reference, so it must outlive this object.
 */
#include "Marbletab/Views/Overlay/OverlaySettings.h"

#include "Marbletab/Utilities/SettingsKeys.h"
#include "Platform/UserDefaults.h"

namespace Key = SettingsKeys;

OverlaySettings::OverlaySettings(platform::UserDefaults& defaults)
    : defaults_(defaults)
{
}

const QStringList& OverlaySettings::keys()
{
    // Built once, on the first call, and valid for the rest of the program. A setting added to the
    // table with Refresh::overlay is picked up without a change here.
    static const QStringList watched = [] {
        QStringList keys;
        for (const Setting& setting : SettingsKeys::all)
            if (setting.refresh == Setting::Refresh::overlay)
                keys << setting.key();
        return keys;
    }();
    return watched;
}

qint64 OverlaySettings::appearanceRaw() const { return Key::appearanceMode.read(defaults_); }
bool OverlaySettings::autoPasteOnEnter() const { return Key::autoPasteOnEnter.read(defaults_); }
bool OverlaySettings::singleClickToPaste() const { return Key::singleClickToPaste.read(defaults_); }
void OverlaySettings::setSingleClickToPaste(bool on) { Key::singleClickToPaste.write(defaults_, on); }
bool OverlaySettings::keepOverlayOpen() const { return Key::keepOverlayOpen.read(defaults_); }
void OverlaySettings::setKeepOverlayOpen(bool on) { Key::keepOverlayOpen.write(defaults_, on); }
bool OverlaySettings::rememberOverlayFilter() const { return Key::rememberOverlayFilter.read(defaults_); }
bool OverlaySettings::allowQuit() const { return Key::allowQuit.read(defaults_); }
bool OverlaySettings::stickyHistory() const { return Key::stickyHistory.read(defaults_); }
bool OverlaySettings::stickySaved() const { return Key::stickySaved.read(defaults_); }
bool OverlaySettings::stickyLists() const { return Key::stickyLists.read(defaults_); }
// The key is named after groups, not after this method, so look for groupsOpenLastGroup when
// tracing the setting.
bool OverlaySettings::savedOpensLastGroup() const { return Key::groupsOpenLastGroup.read(defaults_); }
bool OverlaySettings::listsOpensLastList() const { return Key::listsOpenLastList.read(defaults_); }
qint64 OverlaySettings::chromeOverride() const { return Key::chromeOverride.read(defaults_); }
void OverlaySettings::setChromeOverride(qint64 value) { Key::chromeOverride.write(defaults_, value); }
bool OverlaySettings::resetChromeOnReopen() const { return Key::resetChromeOnReopen.read(defaults_); }

bool OverlaySettings::showSetting(Chrome element) const
{
    switch (element) {
    case Chrome::tabs: return Key::showOverlayTabs.read(defaults_);
    case Chrome::search: return Key::showOverlaySearch.read(defaults_);
    case Chrome::filterBar: return Key::showOverlayFilterBar.read(defaults_);
    case Chrome::toolbar: return Key::showOverlayToolbar.read(defaults_);
    }
    // Reached only by a value outside the enumerators, which counts as shown. Without a default
    // case, a compiler can warn when a new element is not handled.
    return true;
}

bool OverlaySettings::isChromeVisible(Chrome element) const
{
    // With the override at 2, the search field shows although its own setting is off; at 0, that
    // setting decides.
    return isChromeVisible(chromeOverride(), showSetting(element));
}

// Depends on its two arguments alone, so the rule can be applied to values that are not in the
// store.
bool OverlaySettings::isChromeVisible(qint64 chromeOverride, bool showSetting)
{
    if (chromeOverride == 1)
        return false;
    if (chromeOverride == 2)
        return true;
    return showSetting;
}
