#include "Marbletab/Views/Overlay/OverlaySettings.h"

#include "Platform/UserDefaults.h"

namespace {

namespace Key {
const QString appearanceMode = QStringLiteral("appearanceMode");
const QString autoPasteOnEnter = QStringLiteral("autoPasteOnEnter");
const QString singleClickToPaste = QStringLiteral("singleClickToPaste");
const QString alwaysShowRowNumbers = QStringLiteral("alwaysShowRowNumbers");
const QString rowNumberBadgeStyle = QStringLiteral("rowNumberBadgeStyle");
const QString keepOverlayOpen = QStringLiteral("keepOverlayOpen");
const QString rememberOverlayFilter = QStringLiteral("rememberOverlayFilter");
const QString panelDensity = QStringLiteral("panelDensity");
const QString allowQuit = QStringLiteral("allowQuit");
const QString stickyHistory = QStringLiteral("stickyHistory");
const QString stickySaved = QStringLiteral("stickySaved");
const QString stickyLists = QStringLiteral("stickyLists");
const QString groupsOpenLastGroup = QStringLiteral("groupsOpenLastGroup");
const QString listsOpenLastList = QStringLiteral("listsOpenLastList");
const QString showOverlayTabs = QStringLiteral("showOverlayTabs");
const QString showOverlayFilterBar = QStringLiteral("showOverlayFilterBar");
const QString showOverlayToolbar = QStringLiteral("showOverlayToolbar");
const QString showOverlaySearch = QStringLiteral("showOverlaySearch");
const QString chromeOverride = QStringLiteral("chromeOverride");
const QString resetChromeOnReopen = QStringLiteral("resetChromeOnReopen");
} // namespace Key

} // namespace

OverlaySettings::OverlaySettings(platform::UserDefaults& defaults)
    : defaults_(defaults)
{
}

const QStringList& OverlaySettings::keys()
{
    static const QStringList all{
        Key::appearanceMode,       Key::autoPasteOnEnter,   Key::singleClickToPaste,   Key::alwaysShowRowNumbers,
        Key::rowNumberBadgeStyle,  Key::keepOverlayOpen,    Key::rememberOverlayFilter, Key::panelDensity,
        Key::allowQuit,            Key::stickyHistory,      Key::stickySaved,          Key::stickyLists,
        Key::groupsOpenLastGroup,  Key::listsOpenLastList,  Key::showOverlayTabs,      Key::showOverlayFilterBar,
        Key::showOverlayToolbar,   Key::showOverlaySearch,  Key::chromeOverride,       Key::resetChromeOnReopen,
    };
    return all;
}

bool OverlaySettings::flag(const QString& key, bool fallback) const
{
    return defaults_.storedBool(key).value_or(fallback);
}

qint64 OverlaySettings::appearanceRaw() const { return defaults_.integer(Key::appearanceMode); }
bool OverlaySettings::autoPasteOnEnter() const { return flag(Key::autoPasteOnEnter, true); }
bool OverlaySettings::singleClickToPaste() const { return flag(Key::singleClickToPaste, false); }
void OverlaySettings::setSingleClickToPaste(bool on) { defaults_.set(Key::singleClickToPaste, on); }
bool OverlaySettings::alwaysShowRowNumbers() const { return flag(Key::alwaysShowRowNumbers, false); }
bool OverlaySettings::keepOverlayOpen() const { return flag(Key::keepOverlayOpen, false); }
void OverlaySettings::setKeepOverlayOpen(bool on) { defaults_.set(Key::keepOverlayOpen, on); }
bool OverlaySettings::rememberOverlayFilter() const { return flag(Key::rememberOverlayFilter, false); }
bool OverlaySettings::allowQuit() const { return flag(Key::allowQuit, true); }
bool OverlaySettings::stickyHistory() const { return flag(Key::stickyHistory, false); }
bool OverlaySettings::stickySaved() const { return flag(Key::stickySaved, false); }
bool OverlaySettings::stickyLists() const { return flag(Key::stickyLists, false); }
bool OverlaySettings::savedOpensLastGroup() const { return flag(Key::groupsOpenLastGroup, false); }
bool OverlaySettings::listsOpensLastList() const { return flag(Key::listsOpenLastList, false); }
qint64 OverlaySettings::chromeOverride() const { return defaults_.integer(Key::chromeOverride); }
void OverlaySettings::setChromeOverride(qint64 value) { defaults_.set(Key::chromeOverride, value); }
bool OverlaySettings::resetChromeOnReopen() const { return flag(Key::resetChromeOnReopen, false); }

QString OverlaySettings::rowNumberBadgeStyleRaw() const
{
    return defaults_.string(Key::rowNumberBadgeStyle).value_or(QStringLiteral("chip"));
}

QString OverlaySettings::panelDensityRaw() const
{
    return defaults_.string(Key::panelDensity).value_or(QStringLiteral("full"));
}

bool OverlaySettings::showSetting(Chrome element) const
{
    switch (element) {
    case Chrome::tabs: return flag(Key::showOverlayTabs, true);
    case Chrome::search: return flag(Key::showOverlaySearch, true);
    case Chrome::filterBar: return flag(Key::showOverlayFilterBar, true);
    case Chrome::toolbar: return flag(Key::showOverlayToolbar, true);
    }
    return true;
}

bool OverlaySettings::isChromeVisible(Chrome element) const
{
    return isChromeVisible(chromeOverride(), showSetting(element));
}

bool OverlaySettings::isChromeVisible(qint64 chromeOverride, bool showSetting)
{
    if (chromeOverride == 1)
        return false;
    if (chromeOverride == 2)
        return true;
    return showSetting;
}
