/*
 * Checks the stored form of the recovery journal: first the entity's name, field order and
 * defaults, then a round trip through a store on disk. The round trip saves two rows of one
 * episode, closes the container and reads them through a second one on the same path. Entries are
 * stored as encoded bytes, so they are decoded again before being compared.
 */
#include "Marbletab/Persistence/PersistenceRecoveryJournal.h"
#include "Marbletab/Persistence/RecoveryJournalEntry.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(PersistenceRecoveryJournal, IsTheEntityTheSavePathLooksFor)
{
    const platform::EntityType& entity = PersistenceRecoveryJournal::entity();
    EXPECT_EQ(entity.name(), QStringLiteral("PersistenceRecoveryJournal"));
    ASSERT_EQ(entity.fieldCount(), 3);
    EXPECT_EQ(entity.field(0).name, QStringLiteral("episode"));
    EXPECT_EQ(entity.field(1).name, QStringLiteral("revision"));
    EXPECT_EQ(entity.field(2).name, QStringLiteral("entries"));
    for (const auto& field : entity.fields())
        EXPECT_FALSE(field.options.indexed || field.options.externalStorage) << field.name.toStdString();

    // Defaults: a fresh episode each time, revision 0, no entries.
    const PersistenceRecoveryJournal a, b;
    EXPECT_FALSE(a.episode().isNull());
    // Each default construction draws its own id, so unrelated rows do not end up in one episode
    // by accident.
    EXPECT_NE(a.episode(), b.episode());
    EXPECT_EQ(a.revision(), 0);
    EXPECT_TRUE(a.entries().isEmpty());
}

TEST(PersistenceRecoveryJournal, RowsOfOneEpisodeSurviveReopening)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("journal.store"));
    const auto schema = platform::Schema::of<PersistenceRecoveryJournal>({1, 0, 0});
    const QUuid episode = QUuid::createUuid();
    const QList<RecoveryJournalEntry> entries{{QStringLiteral("ClipboardItem"), QUuid::createUuid(), QUuid::createUuid()}};
    {
        // The block destroys this container before the path is opened again, so the values checked
        // below come from the file and not from objects in memory.
        platform::ModelContainer container(schema, path);
        auto& context = container.mainContext();
        context.insert(std::make_shared<PersistenceRecoveryJournal>(episode, 1, RecoveryJournalEntry::encode({})));
        context.insert(std::make_shared<PersistenceRecoveryJournal>(episode, 2, RecoveryJournalEntry::encode(entries)));
        context.save();
    }
    platform::ModelContainer reopened(schema, path);
    using F = PersistenceRecoveryJournal::Fields;
    // Sorted by revision so that rows[0] is revision 1 and rows[1] is revision 2, whatever order
    // the store would return.
    const auto rows = reopened.mainContext().fetch(platform::FetchDescriptor<PersistenceRecoveryJournal>{
        .sortBy = {{F::revision, platform::SortOrder::forward}}});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->episode(), episode);
    EXPECT_EQ(rows[1]->episode(), episode);
    EXPECT_EQ(rows[0]->revision(), 1);
    // An empty list is stored as the two bytes of an empty JSON array, not as an empty value.
    EXPECT_EQ(rows[0]->entries(), QByteArray("[]"));
    EXPECT_EQ(rows[1]->revision(), 2);
    const auto decoded = RecoveryJournalEntry::decode(rows[1]->entries());
    ASSERT_TRUE(decoded.ok()) << decoded.error().what();
    EXPECT_EQ(decoded.value(), entries);
}

} // namespace
