#pragma once

#include "Marbletab/Utilities/SettingsKey.h"

#include <string_view>

// Every setting of the settings domain, declared once with its key, stored type, default, range
// and refresh; the settings window, capture, the paste engine, the overlay and the app shell all
// read through the handles below, so every reader of a key agrees on its default. No default is
// written into the domain.
namespace SettingsKeys {

// A change to these re-renders the open overlay at once.
inline constexpr auto refreshesOverlay = Setting::Refresh::overlay;

// The rows of the table, one maker per stored type; a default left out is false, 0 or empty.
constexpr Setting flag(const char* name, bool value = false, Setting::Refresh refresh = Setting::Refresh::whenUsed)
{
    return {.name = name, .type = Setting::Type::flag, .flagDefault = value, .refresh = refresh};
}
constexpr Setting integer(const char* name, qint64 value, Setting::Range range = {},
                          Setting::Refresh refresh = Setting::Refresh::whenUsed)
{
    return {.name = name, .type = Setting::Type::integer, .integerDefault = value, .range = range, .refresh = refresh};
}
constexpr Setting real(const char* name, double value)
{
    return {.name = name, .type = Setting::Type::real, .realDefault = value};
}
constexpr Setting text(const char* name, const char* value = "", Setting::Refresh refresh = Setting::Refresh::whenUsed)
{
    return {.name = name, .type = Setting::Type::text, .textDefault = value, .refresh = refresh};
}
constexpr Setting bytes(const char* name)
{
    return {.name = name, .type = Setting::Type::bytes};
}

// The settings table: one row per stored key. Reads, defaults, ranges and the overlay's watch list
// come from here; the tests go over every row.
inline constexpr Setting all[] = {
    // --- Keys a control of the settings window writes ----------------------------------------------
    flag("enableNotifications", true),
    flag("autoStartOnLogin"),
    flag("allowQuit", true, refreshesOverlay),
    // The switch of automatic cleanup: a user setting despite its migration prefix.
    flag("Tovan.migration.historyCleanupArmed"),
    integer("historyRetentionDays", 30),
    // 0 system, 1 light, 2 dark.
    integer("appearanceMode", 0, {0, 2}, refreshesOverlay),
    text("Tovan.theme", "system"),
    text("panelDensity", "full", refreshesOverlay),
    text("overlaySide", "auto"),
    real("overlayHeight.vertical", 600.0),
    flag("showOverlayTabs", true, refreshesOverlay),
    flag("showOverlayFilterBar", true, refreshesOverlay),
    flag("showOverlayToolbar", true, refreshesOverlay),
    flag("showOverlaySearch", true, refreshesOverlay),
    // 0 follows the four show keys, 1 hides all four, 2 shows all four.
    integer("chromeOverride", 0, {0, 2}, refreshesOverlay),
    flag("resetChromeOnReopen", false, refreshesOverlay),
    flag("rememberOverlayFilter", false, refreshesOverlay),
    flag("keepOverlayOpen", false, refreshesOverlay),
    flag("alwaysShowRowNumbers", false, refreshesOverlay),
    text("rowNumberBadgeStyle", "chip", refreshesOverlay),
    flag("stickyHistory", false, refreshesOverlay),
    flag("stickySaved", false, refreshesOverlay),
    flag("stickyLists", false, refreshesOverlay),
    flag("groupsOpenLastGroup", false, refreshesOverlay),
    flag("listsOpenLastList", false, refreshesOverlay),
    flag("singleClickToPaste", false, refreshesOverlay),
    text("mergedTextSeparator", "newline"),
    text("mergedTextSeparatorCustom"),
    text("pasteQueueDefaultDelimiter", "newline"),
    text("pasteQueueDefaultDelimiterCustom"),
    flag("pasteQueueSendAfterEachDefault"),
    flag("pasteQueueReverseDefault"),
    text("pasteQueueHUDPosition", "nearWindow"),
    flag("autoPasteOnEnter", true, refreshesOverlay),
    flag("blockPasswords", true),
    flag("blockBankingInfo", true),
    // Comma-separated application names.
    text("excludedApps"),

    // --- Keys other parts keep, with no settings control -------------------------------------------
    // JSON records of their owners; absent means the owner's default.
    bytes("Tovan.GlobalHotkey"),
    bytes("Tovan.localShortcuts"),
    bytes("linkPreviewCache"),
    bytes("clipboardStatistics"),
    flag("hasCompletedWelcome"),
    flag("pasteQueueExpanded"),
    // The last overlay surface; empty reads as History.
    text("lastOpenedSurfaceID"),
    text("lastOpenedGroupID"),
    text("lastOpenedSmartListID"),
    flag("demoModeMenu"),
    flag("debugSummonHook"),
    real("overlayWidth.vertical", 400.0),
    // The settings window's frame (QWidget::saveGeometry()) and its last tab (a case name).
    bytes("settingsWindowGeometry"),
    text("settingsSelectedTab", "general"),
    // The statistics window's frame.
    bytes("TovanAnalytics"),

    // --- One-shot migration flags, set once their migration has run -------------------------------
    flag("didMigrateAutoPasteOnEnterDefault_v1"),
    flag("didMigratePanelDensity_v1"),
    flag("didMigrateOverlaySizeKeys_v1"),
    flag("didMigratePinnedToSaved_v1"),
    flag("Tovan.migration.addToQueueOptionQ"),
    flag("Tovan.migration.numberRowSchemeV2"),
    flag("Tovan.migration.historyCleanupMigrated"),
    flag("Tovan.migration.historyCleanupPromptPending"),
    flag("legacySwiftDataMigrationCompleted"),
    flag("legacySwiftDataMigrationPending"),
};

// The handle of the row with this key; a key missing from the table, or declared with another
// type, stops the build here.
template <class T>
consteval SettingsKey<T> key(std::string_view name)
{
    for (const Setting& setting : all) {
        if (name != setting.name)
            continue;
        if (setting.type != settingType<T>)
            throw "the setting is declared with another type";
        return {&setting};
    }
    throw "no setting has this key";
}

// The handles code reads and writes settings through.
inline constexpr auto enableNotifications = key<bool>("enableNotifications");
inline constexpr auto autoStartOnLogin = key<bool>("autoStartOnLogin");
inline constexpr auto allowQuit = key<bool>("allowQuit");
inline constexpr auto historyCleanupArmed = key<bool>("Tovan.migration.historyCleanupArmed");
inline constexpr auto historyRetentionDays = key<qint64>("historyRetentionDays");
inline constexpr auto appearanceMode = key<qint64>("appearanceMode");
inline constexpr auto theme = key<QString>("Tovan.theme");
inline constexpr auto panelDensity = key<QString>("panelDensity");
inline constexpr auto overlaySide = key<QString>("overlaySide");
inline constexpr auto overlayHeightVertical = key<double>("overlayHeight.vertical");
inline constexpr auto showOverlayTabs = key<bool>("showOverlayTabs");
inline constexpr auto showOverlayFilterBar = key<bool>("showOverlayFilterBar");
inline constexpr auto showOverlayToolbar = key<bool>("showOverlayToolbar");
inline constexpr auto showOverlaySearch = key<bool>("showOverlaySearch");
inline constexpr auto chromeOverride = key<qint64>("chromeOverride");
inline constexpr auto resetChromeOnReopen = key<bool>("resetChromeOnReopen");
inline constexpr auto rememberOverlayFilter = key<bool>("rememberOverlayFilter");
inline constexpr auto keepOverlayOpen = key<bool>("keepOverlayOpen");
inline constexpr auto alwaysShowRowNumbers = key<bool>("alwaysShowRowNumbers");
inline constexpr auto rowNumberBadgeStyle = key<QString>("rowNumberBadgeStyle");
inline constexpr auto stickyHistory = key<bool>("stickyHistory");
inline constexpr auto stickySaved = key<bool>("stickySaved");
inline constexpr auto stickyLists = key<bool>("stickyLists");
inline constexpr auto groupsOpenLastGroup = key<bool>("groupsOpenLastGroup");
inline constexpr auto listsOpenLastList = key<bool>("listsOpenLastList");
inline constexpr auto singleClickToPaste = key<bool>("singleClickToPaste");
inline constexpr auto mergedTextSeparator = key<QString>("mergedTextSeparator");
inline constexpr auto mergedTextSeparatorCustom = key<QString>("mergedTextSeparatorCustom");
inline constexpr auto pasteQueueDefaultDelimiter = key<QString>("pasteQueueDefaultDelimiter");
inline constexpr auto pasteQueueDefaultDelimiterCustom = key<QString>("pasteQueueDefaultDelimiterCustom");
inline constexpr auto pasteQueueSendAfterEachDefault = key<bool>("pasteQueueSendAfterEachDefault");
inline constexpr auto pasteQueueReverseDefault = key<bool>("pasteQueueReverseDefault");
inline constexpr auto pasteQueueHUDPosition = key<QString>("pasteQueueHUDPosition");
inline constexpr auto autoPasteOnEnter = key<bool>("autoPasteOnEnter");
inline constexpr auto blockPasswords = key<bool>("blockPasswords");
inline constexpr auto blockBankingInfo = key<bool>("blockBankingInfo");
inline constexpr auto excludedApps = key<QString>("excludedApps");

inline constexpr auto globalHotkey = key<QByteArray>("Tovan.GlobalHotkey");
inline constexpr auto localShortcuts = key<QByteArray>("Tovan.localShortcuts");
inline constexpr auto linkPreviewCache = key<QByteArray>("linkPreviewCache");
inline constexpr auto clipboardStatistics = key<QByteArray>("clipboardStatistics");
inline constexpr auto hasCompletedWelcome = key<bool>("hasCompletedWelcome");
inline constexpr auto pasteQueueExpanded = key<bool>("pasteQueueExpanded");
inline constexpr auto lastOpenedSurfaceID = key<QString>("lastOpenedSurfaceID");
inline constexpr auto lastOpenedGroupID = key<QString>("lastOpenedGroupID");
inline constexpr auto lastOpenedSmartListID = key<QString>("lastOpenedSmartListID");
inline constexpr auto demoModeMenu = key<bool>("demoModeMenu");
inline constexpr auto debugSummonHook = key<bool>("debugSummonHook");
inline constexpr auto overlayWidthVertical = key<double>("overlayWidth.vertical");
inline constexpr auto settingsWindowGeometry = key<QByteArray>("settingsWindowGeometry");
inline constexpr auto settingsSelectedTab = key<QString>("settingsSelectedTab");
inline constexpr auto statisticsWindowGeometry = key<QByteArray>("TovanAnalytics");

inline constexpr auto didMigrateAutoPasteOnEnterDefault = key<bool>("didMigrateAutoPasteOnEnterDefault_v1");
inline constexpr auto didMigratePanelDensity = key<bool>("didMigratePanelDensity_v1");
inline constexpr auto didMigrateOverlaySizeKeys = key<bool>("didMigrateOverlaySizeKeys_v1");
inline constexpr auto didMigratePinnedToSaved = key<bool>("didMigratePinnedToSaved_v1");
inline constexpr auto addToQueueOptionQMigrated = key<bool>("Tovan.migration.addToQueueOptionQ");
inline constexpr auto numberRowSchemeV2Migrated = key<bool>("Tovan.migration.numberRowSchemeV2");
inline constexpr auto historyCleanupMigrated = key<bool>("Tovan.migration.historyCleanupMigrated");
inline constexpr auto historyCleanupPromptPending = key<bool>("Tovan.migration.historyCleanupPromptPending");
inline constexpr auto legacySwiftDataMigrationCompleted = key<bool>("legacySwiftDataMigrationCompleted");
inline constexpr auto legacySwiftDataMigrationPending = key<bool>("legacySwiftDataMigrationPending");

} // namespace SettingsKeys
