#pragma once

#include "Marbletab/Utilities/SettingsKey.h"

#include <QList>
#include <QMetaType>
#include <QVariant>

// Every key of the settings domain, with its stored type and its default, in one place: the
// settings window, capture, the paste engine, the overlay and the app shell all read through these
// constants, so every reader of a key agrees on its default. No default is written into the domain.
namespace SettingsKeys {

// --- Keys a control of the settings window writes ------------------------------------------------
inline constexpr SettingsKey<bool> enableNotifications{"enableNotifications", true};
inline constexpr SettingsKey<bool> autoStartOnLogin{"autoStartOnLogin", false};
inline constexpr SettingsKey<bool> allowQuit{"allowQuit", true};
// The switch of automatic cleanup: a user setting despite its migration prefix.
inline constexpr SettingsKey<bool> historyCleanupArmed{"Tovan.migration.historyCleanupArmed", false};
inline constexpr SettingsKey<qint64> historyRetentionDays{"historyRetentionDays", 30};
// 0 system, 1 light, 2 dark.
inline constexpr SettingsKey<qint64> appearanceMode{"appearanceMode", 0};
inline constexpr SettingsKey<QString> theme{"Tovan.theme", "system"};
inline constexpr SettingsKey<QString> panelDensity{"panelDensity", "full"};
inline constexpr SettingsKey<QString> overlaySide{"overlaySide", "auto"};
inline constexpr SettingsKey<double> overlayHeightVertical{"overlayHeight.vertical", 600.0};
inline constexpr SettingsKey<bool> showOverlayTabs{"showOverlayTabs", true};
inline constexpr SettingsKey<bool> showOverlayFilterBar{"showOverlayFilterBar", true};
inline constexpr SettingsKey<bool> showOverlayToolbar{"showOverlayToolbar", true};
inline constexpr SettingsKey<bool> showOverlaySearch{"showOverlaySearch", true};
// 0 follows the four show keys, 1 hides all four, 2 shows all four.
inline constexpr SettingsKey<qint64> chromeOverride{"chromeOverride", 0};
inline constexpr SettingsKey<bool> resetChromeOnReopen{"resetChromeOnReopen", false};
inline constexpr SettingsKey<bool> rememberOverlayFilter{"rememberOverlayFilter", false};
inline constexpr SettingsKey<bool> keepOverlayOpen{"keepOverlayOpen", false};
inline constexpr SettingsKey<bool> alwaysShowRowNumbers{"alwaysShowRowNumbers", false};
inline constexpr SettingsKey<QString> rowNumberBadgeStyle{"rowNumberBadgeStyle", "chip"};
inline constexpr SettingsKey<bool> stickyHistory{"stickyHistory", false};
inline constexpr SettingsKey<bool> stickySaved{"stickySaved", false};
inline constexpr SettingsKey<bool> stickyLists{"stickyLists", false};
inline constexpr SettingsKey<bool> groupsOpenLastGroup{"groupsOpenLastGroup", false};
inline constexpr SettingsKey<bool> listsOpenLastList{"listsOpenLastList", false};
inline constexpr SettingsKey<bool> singleClickToPaste{"singleClickToPaste", false};
inline constexpr SettingsKey<QString> mergedTextSeparator{"mergedTextSeparator", "newline"};
inline constexpr SettingsKey<QString> mergedTextSeparatorCustom{"mergedTextSeparatorCustom", ""};
inline constexpr SettingsKey<QString> pasteQueueDefaultDelimiter{"pasteQueueDefaultDelimiter", "newline"};
inline constexpr SettingsKey<QString> pasteQueueDefaultDelimiterCustom{"pasteQueueDefaultDelimiterCustom", ""};
inline constexpr SettingsKey<bool> pasteQueueSendAfterEachDefault{"pasteQueueSendAfterEachDefault", false};
inline constexpr SettingsKey<bool> pasteQueueReverseDefault{"pasteQueueReverseDefault", false};
inline constexpr SettingsKey<QString> pasteQueueHUDPosition{"pasteQueueHUDPosition", "nearWindow"};
inline constexpr SettingsKey<bool> autoPasteOnEnter{"autoPasteOnEnter", true};
inline constexpr SettingsKey<bool> blockPasswords{"blockPasswords", true};
inline constexpr SettingsKey<bool> blockBankingInfo{"blockBankingInfo", true};
// Comma-separated application names.
inline constexpr SettingsKey<QString> excludedApps{"excludedApps", ""};

// --- Keys other parts keep, with no settings control ---------------------------------------------
// JSON records of their owners; absent means the owner's default.
inline constexpr SettingsKey<QByteArray> globalHotkey{"Tovan.GlobalHotkey"};
inline constexpr SettingsKey<QByteArray> localShortcuts{"Tovan.localShortcuts"};
inline constexpr SettingsKey<QByteArray> linkPreviewCache{"linkPreviewCache"};
inline constexpr SettingsKey<QByteArray> clipboardStatistics{"clipboardStatistics"};
inline constexpr SettingsKey<bool> hasCompletedWelcome{"hasCompletedWelcome", false};
inline constexpr SettingsKey<bool> pasteQueueExpanded{"pasteQueueExpanded", false};
// The last overlay surface; empty reads as History.
inline constexpr SettingsKey<QString> lastOpenedSurfaceID{"lastOpenedSurfaceID", ""};
inline constexpr SettingsKey<QString> lastOpenedGroupID{"lastOpenedGroupID", ""};
inline constexpr SettingsKey<QString> lastOpenedSmartListID{"lastOpenedSmartListID", ""};
inline constexpr SettingsKey<bool> demoModeMenu{"demoModeMenu", false};
inline constexpr SettingsKey<bool> debugSummonHook{"debugSummonHook", false};
inline constexpr SettingsKey<double> overlayWidthVertical{"overlayWidth.vertical", 400.0};
// The settings window's frame (QWidget::saveGeometry()) and its last tab (a case name).
inline constexpr SettingsKey<QByteArray> settingsWindowGeometry{"settingsWindowGeometry"};
inline constexpr SettingsKey<QString> settingsSelectedTab{"settingsSelectedTab", "general"};

// --- One-shot migration flags, set once their migration has run ---------------------------------
inline constexpr SettingsKey<bool> didMigrateAutoPasteOnEnterDefault{"didMigrateAutoPasteOnEnterDefault_v1", false};
inline constexpr SettingsKey<bool> didMigratePanelDensity{"didMigratePanelDensity_v1", false};
inline constexpr SettingsKey<bool> didMigrateOverlaySizeKeys{"didMigrateOverlaySizeKeys_v1", false};
inline constexpr SettingsKey<bool> didMigratePinnedToSaved{"didMigratePinnedToSaved_v1", false};
inline constexpr SettingsKey<bool> addToQueueOptionQMigrated{"Tovan.migration.addToQueueOptionQ", false};
inline constexpr SettingsKey<bool> numberRowSchemeV2Migrated{"Tovan.migration.numberRowSchemeV2", false};
inline constexpr SettingsKey<bool> historyCleanupMigrated{"Tovan.migration.historyCleanupMigrated", false};
inline constexpr SettingsKey<bool> historyCleanupPromptPending{"Tovan.migration.historyCleanupPromptPending", false};
inline constexpr SettingsKey<bool> legacySwiftDataMigrationCompleted{"legacySwiftDataMigrationCompleted", false};
inline constexpr SettingsKey<bool> legacySwiftDataMigrationPending{"legacySwiftDataMigrationPending", false};

// One line of the table, for code that goes over every key.
struct Row {
    QString name;
    QMetaType::Type type; // Bool, LongLong, Double, QString or QByteArray
    QVariant defaultValue; // invalid for bytes: their owner's default
};
// Every key above, in the order above.
const QList<Row>& table();

} // namespace SettingsKeys
