// The one-time legacy migration, from fixture files and a temporary settings domain.

#include "TempAppStore.h"

#include "Marbletab/Persistence/LegacyStorageMigrator.h"
#include "Platform/UserDefaults.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// EXPECT is used because ASSERT cannot leave a function that returns a value. A fixture that does
// not open therefore marks the test as failed, and the caller goes on with empty bytes.
QByteArray fixture(const char* name)
{
    QFile file(QStringLiteral(STORE_FIXTURES "/") + QString::fromLatin1(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// Members are initialised in the order they are declared, and every path below is built from
// store.dir, so store has to stay first. The reverse order on destruction also lets the container
// go before the store it was opened from.
struct Legacy {
    TempStore store;
    std::unique_ptr<ModelContainer> container = store.open();
    UserDefaults defaults{store.dir.filePath(QStringLiteral("defaults.json"))};
    QString json = store.dir.filePath(QStringLiteral("clipboard_items.json"));
    // The name carries the local date on which this struct was built, for example
    // clipboard_items.pre-swiftdata-2024-03-05.bak, so it matches only an archive made on that
    // same day.
    QString archive = store.dir.filePath(QStringLiteral("clipboard_items.pre-swiftdata-%1.bak")
                                             .arg(QDate::currentDate().toString(u"yyyy-MM-dd")));

    // A failed ASSERT here returns from this helper only. The calling test is marked as failed but
    // still runs its remaining lines.
    void writeFile(const QByteArray& bytes) const
    {
        QFile file(json);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    void writeSettings()
    {
        defaults.set(QStringLiteral("savedSnippets"), fixture("savedSnippets.json"));
        defaults.set(QStringLiteral("clipboardRules"), fixture("clipboardRules.json"));
        defaults.set(QStringLiteral("clipboardCollections"), fixture("clipboardCollections.json"));
    }
    // True means this call carried the migration through. False covers both a skipped run and a
    // failed one, so the tests tell these apart by the pending flag.
    bool run() { return LegacyStorageMigrator::runIfNeeded(*container, json, defaults); }
    bool completed() const { return defaults.boolValue(QStringLiteral("legacySwiftDataMigrationCompleted")); }
    bool pending() const { return defaults.boolValue(QStringLiteral("legacySwiftDataMigrationPending")); }
    template <class M>
    int count() { return container->mainContext().fetchCount<M>(); }
};

} // namespace

TEST(LegacyMigration, MigratesFileAndSettingsOnceAndArchivesTheFile)
{
    Legacy legacy;
    legacy.writeFile(fixture("clipboard_items.json"));
    legacy.writeSettings();

    EXPECT_TRUE(legacy.run());
    EXPECT_TRUE(legacy.completed());
    // Asks for the key itself and not for its value: success removes the pending flag, where a
    // stored false would still count as present.
    EXPECT_FALSE(legacy.defaults.contains(QStringLiteral("legacySwiftDataMigrationPending")));
    EXPECT_FALSE(QFileInfo::exists(legacy.json));
    EXPECT_TRUE(QFileInfo::exists(legacy.archive));
    EXPECT_TRUE(legacy.defaults.contains(QStringLiteral("savedSnippets"))) << "legacy values are never removed";

    ModelContext& context = legacy.container->mainContext();
    // Sorting by timestamp fixes which item is which below, so the pinned link from 2024 is the
    // older of the two.
    auto items = context.fetch(FetchDescriptor<ClipboardItem>{.sortBy = {{ClipboardItem::Fields::timestamp}}});
    ASSERT_EQ(items.size(), 2u) << "the repeated id is skipped";
    EXPECT_EQ(items[0]->content(), QStringLiteral("https://example.org/legacy"));
    EXPECT_EQ(items[0]->contentTypeRaw(), QStringLiteral("url"));
    EXPECT_TRUE(items[0]->isPinned());
    EXPECT_EQ(items[0]->timestamp(), QDateTime(QDate(2024, 3, 5), QTime(9, 41), Qt::UTC));
    EXPECT_EQ(items[1]->contentTypeRaw(), QStringLiteral("text"));
    EXPECT_EQ(items[1]->imageData(), QByteArray::fromBase64("iVBORw0KGgo="));

    auto snippets = context.fetch<Snippet>();
    ASSERT_EQ(snippets.size(), 1u);
    // The legacy number counts seconds from 2001-01-01 UTC, which is 978307200 in Unix time. The
    // sum 1714597200 is 2024-05-01 21:00 UTC.
    EXPECT_EQ(snippets[0]->createdAt(), QDateTime::fromSecsSinceEpoch(736290000 + 978307200, Qt::UTC));
    // Highest priority first, so the uppercase rule comes before the one whose action was not
    // recognised.
    auto rules = context.fetch(FetchDescriptor<ClipboardRule>{.sortBy = {{ClipboardRule::Fields::priority, SortOrder::reverse}}});
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_EQ(rules[0]->actionRaw(), QStringLiteral("uppercase"));
    EXPECT_EQ(rules[1]->actionRaw(), QStringLiteral("trim")) << "an unknown action becomes trim";
    auto groups = context.fetch<ClipboardCollection>();
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_FALSE(groups[0]->isSystem());

    // The old settings values are still in place here, so a run that started over would find data
    // to read.
    EXPECT_FALSE(legacy.run()) << "completed: never again";
    EXPECT_EQ(legacy.count<ClipboardItem>(), 2);
}

TEST(LegacyMigration, SkipsWhenThereIsNothingOrTheStoreAlreadyHasHistory)
{
    {
        // With neither a file nor settings values, the run leaves both flags unset, so finding
        // nothing is not recorded as a finished migration.
        Legacy legacy;
        EXPECT_FALSE(legacy.run());
        EXPECT_FALSE(legacy.defaults.contains(QStringLiteral("legacySwiftDataMigrationPending")));
        EXPECT_FALSE(legacy.completed());
    }
    {
        // One stored item is enough to skip the run. The snippets are there to be migrated, yet
        // none arrive and no retry is marked.
        Legacy legacy;
        legacy.container->mainContext().insert(makeItem(QStringLiteral("already here")));
        legacy.container->mainContext().save();
        legacy.writeSettings();
        EXPECT_FALSE(legacy.run());
        EXPECT_FALSE(legacy.pending());
        EXPECT_EQ(legacy.count<Snippet>(), 0);
    }
}

TEST(LegacyMigration, FailuresKeepEverythingAndRetryLater)
{
    // A snippet value that does not decode: nothing at all is inserted, the file stays.
    Legacy legacy;
    legacy.writeFile(fixture("clipboard_items.json"));
    legacy.writeSettings();
    // Valid JSON, but not a complete snippet. The history file and the other two settings values
    // are still good, so the item count of 0 below shows that one bad source holds back the
    // others.
    legacy.defaults.set(QStringLiteral("savedSnippets"), QByteArray("[{\"id\":1}]"));
    EXPECT_FALSE(legacy.run());
    EXPECT_TRUE(legacy.pending());
    EXPECT_EQ(legacy.count<ClipboardItem>(), 0);
    EXPECT_TRUE(QFileInfo::exists(legacy.json));

    // A settings value that is not bytes.
    legacy.defaults.set(QStringLiteral("savedSnippets"), QStringLiteral("text, not data"));
    // Pending is still set from the first failure, and the last step of this test depends on it.
    EXPECT_FALSE(legacy.run());

    // Fixed: the pending flag skips the store test, and the run completes.
    legacy.defaults.set(QStringLiteral("savedSnippets"), fixture("savedSnippets.json"));
    // Without the pending flag, this stored item would make the run skip, as in the test above.
    legacy.container->mainContext().insert(makeItem(QStringLiteral("captured meanwhile")));
    legacy.container->mainContext().save();
    EXPECT_TRUE(legacy.run());
    // Two items from the fixture, whose repeated id is dropped, plus the one captured in between.
    EXPECT_EQ(legacy.count<ClipboardItem>(), 3);
}

TEST(LegacyMigration, UnreadableFileSetsPendingAndTakenArchiveNameLeavesTheFile)
{
    {
        Legacy legacy;
        QDir().mkpath(legacy.json);  // exists, cannot be read as a file
        EXPECT_FALSE(legacy.run());
        // A path that exists but cannot be read counts as a failure to retry, unlike a missing
        // file, which sets no flag.
        EXPECT_TRUE(legacy.pending());
    }
    {
        Legacy legacy;
        // An empty list is valid input: the run completes although there is no item to insert.
        legacy.writeFile("[]");
        // Occupies the archive name with an empty file before the run, so the legacy file cannot
        // be moved there.
        QFile taken(legacy.archive);
        ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
        taken.close();
        EXPECT_TRUE(legacy.run());
        EXPECT_TRUE(legacy.completed());
        // The file stays where it was, and the migration still counts as completed. The next run
        // returns false even though its source file is still present.
        EXPECT_TRUE(QFileInfo::exists(legacy.json));
        EXPECT_FALSE(legacy.run());
    }
}
