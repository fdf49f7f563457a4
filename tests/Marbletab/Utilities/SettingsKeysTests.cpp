// The one table of settings keys: every key's name, stored type and default, and how a read
// treats an absent key and a value of another type.
#include "Marbletab/Services/ClipboardManager.h"
#include "Marbletab/Utilities/SettingsKeys.h"
#include "Platform/UserDefaults.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Expected {
    const char* name;
    QMetaType::Type type;
    QVariant defaultValue;
};

QVariant b(bool v) { return QVariant(v); }
QVariant i(qint64 v) { return QVariant(v); }
QVariant d(double v) { return QVariant(v); }
QVariant s(const char* v) { return QVariant(QString::fromUtf8(v)); }

using T = QMetaType::Type;
const T Bool = QMetaType::Bool, Int = QMetaType::LongLong, Real = QMetaType::Double, Text = QMetaType::QString,
        Bytes = QMetaType::QByteArray;

// The keys written by settings controls, then those other parts keep, then the one-shot flags.
const std::vector<Expected> expectedTable = {
    {"enableNotifications", Bool, b(true)},
    {"autoStartOnLogin", Bool, b(false)},
    {"allowQuit", Bool, b(true)},
    {"Tovan.migration.historyCleanupArmed", Bool, b(false)},
    {"historyRetentionDays", Int, i(30)},
    {"appearanceMode", Int, i(0)},
    {"Tovan.theme", Text, s("system")},
    {"panelDensity", Text, s("full")},
    {"overlaySide", Text, s("auto")},
    {"overlayHeight.vertical", Real, d(600)},
    {"showOverlayTabs", Bool, b(true)},
    {"showOverlayFilterBar", Bool, b(true)},
    {"showOverlayToolbar", Bool, b(true)},
    {"showOverlaySearch", Bool, b(true)},
    {"chromeOverride", Int, i(0)},
    {"resetChromeOnReopen", Bool, b(false)},
    {"rememberOverlayFilter", Bool, b(false)},
    {"keepOverlayOpen", Bool, b(false)},
    {"alwaysShowRowNumbers", Bool, b(false)},
    {"rowNumberBadgeStyle", Text, s("chip")},
    {"stickyHistory", Bool, b(false)},
    {"stickySaved", Bool, b(false)},
    {"stickyLists", Bool, b(false)},
    {"groupsOpenLastGroup", Bool, b(false)},
    {"listsOpenLastList", Bool, b(false)},
    {"singleClickToPaste", Bool, b(false)},
    {"mergedTextSeparator", Text, s("newline")},
    {"mergedTextSeparatorCustom", Text, s("")},
    {"pasteQueueDefaultDelimiter", Text, s("newline")},
    {"pasteQueueDefaultDelimiterCustom", Text, s("")},
    {"pasteQueueSendAfterEachDefault", Bool, b(false)},
    {"pasteQueueReverseDefault", Bool, b(false)},
    {"pasteQueueHUDPosition", Text, s("nearWindow")},
    {"autoPasteOnEnter", Bool, b(true)},
    {"blockPasswords", Bool, b(true)},
    {"blockBankingInfo", Bool, b(true)},
    {"excludedApps", Text, s("")},

    {"Tovan.GlobalHotkey", Bytes, QVariant()},
    {"Tovan.localShortcuts", Bytes, QVariant()},
    {"linkPreviewCache", Bytes, QVariant()},
    {"clipboardStatistics", Bytes, QVariant()},
    {"hasCompletedWelcome", Bool, b(false)},
    {"pasteQueueExpanded", Bool, b(false)},
    {"lastOpenedSurfaceID", Text, s("")},
    {"lastOpenedGroupID", Text, s("")},
    {"lastOpenedSmartListID", Text, s("")},
    {"demoModeMenu", Bool, b(false)},
    {"debugSummonHook", Bool, b(false)},
    {"overlayWidth.vertical", Real, d(400)},
    {"settingsWindowGeometry", Bytes, QVariant()},
    {"settingsSelectedTab", Text, s("general")},

    {"didMigrateAutoPasteOnEnterDefault_v1", Bool, b(false)},
    {"didMigratePanelDensity_v1", Bool, b(false)},
    {"didMigrateOverlaySizeKeys_v1", Bool, b(false)},
    {"didMigratePinnedToSaved_v1", Bool, b(false)},
    {"Tovan.migration.addToQueueOptionQ", Bool, b(false)},
    {"Tovan.migration.numberRowSchemeV2", Bool, b(false)},
    {"Tovan.migration.historyCleanupMigrated", Bool, b(false)},
    {"Tovan.migration.historyCleanupPromptPending", Bool, b(false)},
    {"legacySwiftDataMigrationCompleted", Bool, b(false)},
    {"legacySwiftDataMigrationPending", Bool, b(false)},
};

struct Domain {
    QTemporaryDir dir;
    platform::UserDefaults defaults{dir.filePath(QStringLiteral("settings.json"))};
};

} // namespace

TEST(SettingsKeys, EveryKeyHasItsTypeAndDefault)
{
    const QList<SettingsKeys::Row>& table = SettingsKeys::table();
    ASSERT_EQ(size_t(table.size()), expectedTable.size());
    for (size_t n = 0; n < expectedTable.size(); ++n) {
        const Expected& want = expectedTable[n];
        const SettingsKeys::Row& row = table[qsizetype(n)];
        EXPECT_EQ(row.name, QString::fromUtf8(want.name)) << n;
        EXPECT_EQ(row.type, want.type) << want.name;
        EXPECT_EQ(row.defaultValue, want.defaultValue) << want.name;
    }
}

TEST(SettingsKeys, AnAbsentKeyAndAValueOfAnotherTypeReadAsTheDefault)
{
    Domain domain;
    auto& defaults = domain.defaults;
    // A fresh domain reads every default; nothing is written by reading.
    EXPECT_TRUE(SettingsKeys::allowQuit.read(defaults));
    EXPECT_TRUE(SettingsKeys::blockPasswords.read(defaults));
    EXPECT_EQ(SettingsKeys::historyRetentionDays.read(defaults), 30);
    EXPECT_EQ(SettingsKeys::overlayHeightVertical.read(defaults), 600.0);
    EXPECT_EQ(SettingsKeys::panelDensity.read(defaults), QStringLiteral("full"));
    EXPECT_TRUE(defaults.keys().isEmpty());

    // Values of another type are not converted.
    defaults.set(QStringLiteral("allowQuit"), QStringLiteral("no"));
    defaults.set(QStringLiteral("blockBankingInfo"), qint64(0));
    defaults.set(QStringLiteral("historyRetentionDays"), QStringLiteral("7"));
    defaults.set(QStringLiteral("panelDensity"), true);
    EXPECT_TRUE(SettingsKeys::allowQuit.read(defaults));
    EXPECT_TRUE(SettingsKeys::blockBankingInfo.read(defaults));
    EXPECT_EQ(SettingsKeys::historyRetentionDays.read(defaults), 30);
    EXPECT_EQ(SettingsKeys::panelDensity.read(defaults), QStringLiteral("full"));

    // Stored values of the key's type are read as they are; an integer serves a double key.
    SettingsKeys::allowQuit.write(defaults, false);
    defaults.set(QStringLiteral("overlayHeight.vertical"), qint64(780));
    EXPECT_FALSE(SettingsKeys::allowQuit.read(defaults));
    EXPECT_EQ(SettingsKeys::overlayHeightVertical.read(defaults), 780.0);
    EXPECT_EQ(defaults.object(QStringLiteral("allowQuit")).typeId(), QMetaType::Bool);
}

TEST(SettingsKeys, ARetentionNeverOfferedReadsAsTheNextLongerOneAndNoPeriodAsTheDefault)
{
    Domain domain;
    for (const auto& [stored, days] : std::vector<std::pair<QVariant, int>>{
             {QVariant(), 30}, {qint64(0), 30}, {qint64(1), 1}, {qint64(2), 7}, {qint64(-5), 30}, {qint64(365), 365},
             {QStringLiteral("90"), 30}}) {
        domain.defaults.set(QStringLiteral("historyRetentionDays"), stored);
        EXPECT_EQ(ClipboardManager::retentionDays(domain.defaults), days) << stored.toString().toStdString();
    }
}
