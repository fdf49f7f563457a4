// The history cleanup in the real tovan binary, on a store an earlier run left: at launch the
// sweep removes the unsaved items older than the retention the user chose and keeps the recent and
// the saved ones; a history with no cleanup decision yet is offered the cleanup once, in the
// overlay, and the offer taken deletes the old items and turns the cleanup on.
#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Persistence/ModelContainerProvider.h"
#include "Marbletab/Utilities/SettingsKeys.h"
#include "Platform/ObjectStore/ModelContext.h"
#include "Platform/Paths.h"
#include "Platform/UserDefaults.h"
#include "DesktopDriver.h"
#include "X11TestSupport.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace desktop;
using namespace x11test;

namespace {

struct Stored {
    const char* content;
    int daysOld;
    bool pinned = false;
    // Days since the item was last restored or imported, when it was.
    std::optional<int> clockDaysOld = std::nullopt;
};

class HistoryCleanup : public AppOnTheDesktop {
protected:
    // The store as an earlier run left it: the items, pins as flags (an earlier version's), no
    // Saved group yet.
    static void writeHistory(std::initializer_list<Stored> items)
    {
        platform::ModelContainer container(ModelContainerProvider::schema(), ModelContainerProvider::storeURL());
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (const Stored& item : items) {
            std::optional<QDateTime> clock;
            if (item.clockDaysOld)
                clock = now.addDays(-*item.clockDaysOld);
            container.mainContext().insert(std::make_shared<ClipboardItem>(
                QUuid::createUuid(), QString::fromUtf8(item.content), ContentType::text, now.addDays(-item.daysOld),
                std::nullopt, 0, item.pinned, clock));
        }
        container.mainContext().save();
    }

    // The stored items' texts, sorted and joined by " | ".
    static std::string storedContents()
    {
        platform::ModelContainer container(ModelContainerProvider::schema(), ModelContainerProvider::storeURL());
        QStringList contents;
        for (const auto& item : container.mainContext().fetch(platform::FetchDescriptor<ClipboardItem>{}))
            contents.append(item->content());
        contents.sort();
        return contents.join(QStringLiteral(" | ")).toStdString();
    }

    static platform::UserDefaults settings() { return platform::UserDefaults(platform::Paths::settingsFile()); }
};

} // namespace

TEST_F(HistoryCleanup, TheLaunchSweepDeletesUnsavedItemsOlderThanTheRetentionAndKeepsTheRest)
{
    // The user chose a week and turned the cleanup on.
    ASSERT_NO_FATAL_FAILURE(freshProfile());
    {
        platform::UserDefaults chosen = settings();
        SettingsKeys::historyCleanupArmed.write(chosen, true);
        SettingsKeys::historyRetentionDays.write(chosen, 7);
    }
    writeHistory({{"two weeks old", 14},
                  {"two weeks old, saved", 14, true},
                  {"two weeks old, imported yesterday", 14, false, 1},
                  {"yesterday's", 1}});
    ASSERT_NO_FATAL_FAILURE(launch());

    const std::string kept = "two weeks old, imported yesterday | two weeks old, saved | yesterday's";
    EXPECT_TRUE(waitUntil([&] { return storedContents() == kept; })) << storedContents() << "\n" << log();
}

TEST_F(HistoryCleanup, AHistoryWithNoCleanupDecisionIsOfferedTheCleanupInTheOverlayOnce)
{
    // The settings of an earlier version, which had no cleanup.
    ASSERT_NO_FATAL_FAILURE(freshProfile(false));
    writeHistory({{"forty days old", 40}, {"yesterday's", 1}});
    ASSERT_NO_FATAL_FAILURE(launch());

    // Decided at launch: ask this user, with a month proposed, and delete nothing meanwhile.
    ASSERT_TRUE(waitUntil([&] { return SettingsKeys::historyCleanupMigrated.read(settings()); })) << log();
    EXPECT_TRUE(SettingsKeys::historyCleanupPromptPending.read(settings()));
    EXPECT_FALSE(SettingsKeys::historyCleanupArmed.read(settings()));
    EXPECT_EQ(SettingsKeys::historyRetentionDays.read(settings()), 30);

    // The overlay's first showing offers the cleanup, older than 30 days chosen; Return takes it.
    ASSERT_TRUE(openOverlay(*tovan_));
    ASSERT_TRUE(waitUntil([&] { return shownWindow(tovan_->pid(), QStringLiteral("^Clear History")).has_value(); }))
        << log();
    EXPECT_FALSE(SettingsKeys::historyCleanupPromptPending.read(settings()));
    ASSERT_TRUE(key(QStringLiteral("Return")));

    EXPECT_TRUE(waitUntil([] { return storedContents() == "yesterday's"; })) << storedContents() << "\n" << log();
    EXPECT_TRUE(waitUntil([&] { return SettingsKeys::historyCleanupArmed.read(settings()); })) << log();
    EXPECT_EQ(SettingsKeys::historyRetentionDays.read(settings()), 30);
}
