/*
 * Lists settings as rows of key, stored type and default for code that walks them instead of
 * naming one. Each row is derived from a typed handle, so its key and default come from the
 * settings declaration and are not repeated here.
 */
#include "Marbletab/Utilities/SettingsKeys.h"

namespace SettingsKeys {

namespace {

// The handle's T picks the stored type at compile time. It agrees with the declared type because
// key() refuses to build a handle whose T differs from its row's.
template <class T>
Row row(const SettingsKey<T>& key)
{
    // The last branch can only be QByteArray, the one remaining type SettingsKey accepts. Its
    // default is an invalid QVariant, not the empty array fallback() would give, so such a row
    // shows that it has no default of its own.
    if constexpr (std::is_same_v<T, bool>)
        return {key.key(), QMetaType::Bool, key.fallback()};
    else if constexpr (std::is_same_v<T, qint64>)
        return {key.key(), QMetaType::LongLong, key.fallback()};
    else if constexpr (std::is_same_v<T, double>)
        return {key.key(), QMetaType::Double, key.fallback()};
    else if constexpr (std::is_same_v<T, QString>)
        return {key.key(), QMetaType::QString, key.fallback()};
    else
        return {key.key(), QMetaType::QByteArray, QVariant()};
}

} // namespace

const QList<Row>& table()
{
    // Built on the first call and kept until exit, so the returned reference stays valid between
    // calls. The blank lines separate settings with a control, keys without one, and migration
    // flags.
    static const QList<Row> rows{
        row(enableNotifications), row(autoStartOnLogin), row(allowQuit), row(historyCleanupArmed),
        row(historyRetentionDays), row(appearanceMode), row(theme), row(panelDensity), row(overlaySide),
        row(overlayHeightVertical), row(showOverlayTabs), row(showOverlayFilterBar), row(showOverlayToolbar),
        row(showOverlaySearch), row(chromeOverride), row(resetChromeOnReopen), row(rememberOverlayFilter),
        row(keepOverlayOpen), row(alwaysShowRowNumbers), row(rowNumberBadgeStyle), row(stickyHistory),
        row(stickySaved), row(stickyLists), row(groupsOpenLastGroup), row(listsOpenLastList),
        row(singleClickToPaste), row(mergedTextSeparator), row(mergedTextSeparatorCustom),
        row(pasteQueueDefaultDelimiter), row(pasteQueueDefaultDelimiterCustom), row(pasteQueueSendAfterEachDefault),
        row(pasteQueueReverseDefault), row(pasteQueueHUDPosition), row(autoPasteOnEnter), row(blockPasswords),
        row(blockBankingInfo), row(excludedApps),

        row(globalHotkey), row(localShortcuts), row(linkPreviewCache), row(clipboardStatistics),
        row(hasCompletedWelcome), row(pasteQueueExpanded), row(lastOpenedSurfaceID), row(lastOpenedGroupID),
        row(lastOpenedSmartListID), row(demoModeMenu), row(debugSummonHook), row(overlayWidthVertical),
        row(settingsWindowGeometry), row(settingsSelectedTab),

        row(didMigrateAutoPasteOnEnterDefault), row(didMigratePanelDensity), row(didMigrateOverlaySizeKeys),
        row(didMigratePinnedToSaved), row(addToQueueOptionQMigrated), row(numberRowSchemeV2Migrated),
        row(historyCleanupMigrated), row(historyCleanupPromptPending), row(legacySwiftDataMigrationCompleted),
        row(legacySwiftDataMigrationPending),
    };
    return rows;
}

} // namespace SettingsKeys
