/*
 * Takes records through a model context and back: insert, save, fetch, remove, roll back, autosave
 * and a schema upgrade. Where a test must prove that data reached the store, it closes the
 * container and opens another on the same path, or compares against a second context, since
 * fetching in the same context returns the objects already in memory. Other tests follow the
 * pending state between saves, the signals and observers that report changes, and the permissions
 * of the files.
 */
#include "tests/Platform/ObjectStore/SampleStoreFixture.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <sys/stat.h>

using platform::FetchDescriptor;
using platform::SortOrder;
using F = SampleRecord::Fields;

namespace {

// Gives the permission bits alone, without the file type. A missing file gives -1, which fails the
// comparison with 0600 instead of passing unnoticed.
int fileMode(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 0777);
}

} // namespace

TEST_F(StoreTest, SavedFieldsOfEveryTypeReadBackInANewContainer)
{
    const QUuid token = QUuid::createUuid();
    const QUuid group = QUuid::createUuid();
    const QDateTime created = QDateTime::fromMSecsSinceEpoch(1'700'000'000'123, Qt::UTC);
    // One day before the epoch, so a negative time has to survive storage as well.
    const QDateTime used = QDateTime::fromMSecsSinceEpoch(-86'400'000, Qt::UTC);
    QUuid id;
    {
        // The inner block destroys this container before the next one opens, so the values checked
        // below come from the store and not from objects in memory.
        auto container = open();
        auto full = record(QStringLiteral("Grüße 👋🏽 \"quoted\" 'x'"));
        full->setToken(token);
        // An optional that holds an empty string, which must not come back as no value. The limit
        // of 0 below makes the same point for numbers.
        full->setNote(QString());
        full->setCreatedAt(created);
        full->setUsedAt(used);
        // Minus 2 to the 40th does not fit in 32 bits, so a narrowed column or conversion would
        // show.
        full->setCount(-(qint64(1) << 40));
        full->setRank(-7);
        full->setLimit(0);
        full->setIsPinned(true);
        full->setScore(0.1);
        // The length is given because the data starts with a zero byte, where a C string would
        // end.
        full->setPayload(QByteArray("\0\1\2", 3));
        full->setImage(QByteArray(70'000, 'i'));
        // A comma, brackets with quotes and an empty entry would each break a list stored by plain
        // joining.
        full->setTags({QStringLiteral("a,b"), QStringLiteral("[\"x\"]"), QString()});
        full->setGroupIDs({group, group});
        id = full->id();
        container->mainContext().insert(full);
        container->mainContext().insert(std::make_shared<SampleRecord>());  // every field at its default
        container->mainContext().save();
    }
    auto container = open();
    auto rows = container->mainContext().fetch<SampleRecord>({.predicate = F::id == id});
    ASSERT_EQ(rows.size(), 1u);
    const auto& row = *rows.front();
    EXPECT_EQ(row.title(), QStringLiteral("Grüße 👋🏽 \"quoted\" 'x'"));
    EXPECT_EQ(row.token(), token);
    EXPECT_EQ(row.note(), std::optional<QString>(QString()));
    EXPECT_EQ(row.createdAt(), created);
    EXPECT_EQ(row.usedAt(), used);
    EXPECT_EQ(row.count(), -(qint64(1) << 40));
    EXPECT_EQ(row.rank(), -7);
    EXPECT_EQ(row.limit(), std::optional<int>(0));
    EXPECT_TRUE(row.isPinned());
    EXPECT_EQ(row.score(), 0.1);
    EXPECT_EQ(row.payload(), QByteArray("\0\1\2", 3));
    EXPECT_EQ(row.image(), QByteArray(70'000, 'i'));
    EXPECT_EQ(row.tags(), (QStringList{QStringLiteral("a,b"), QStringLiteral("[\"x\"]"), QString()}));
    EXPECT_EQ(row.groupIDs(), (QList<QUuid>{group, group}));

    // The one row left is the record inserted untouched: its own generated id differs from the
    // first one's.
    auto defaults = container->mainContext().fetch<SampleRecord>({.predicate = F::id != id});
    ASSERT_EQ(defaults.size(), 1u);
    EXPECT_EQ(defaults.front()->title(), QStringLiteral("untitled"));
    EXPECT_EQ(defaults.front()->token(), std::nullopt);
    EXPECT_EQ(defaults.front()->image(), std::nullopt);
    EXPECT_TRUE(defaults.front()->tags().isEmpty());
}

TEST_F(StoreTest, StoreKeepsDuplicateIdsAndUsesCanonicalUpperCaseText)
{
    auto container = open();
    auto& context = container->mainContext();
    auto first = record(QStringLiteral("a"));
    auto copy = record(QStringLiteral("b"));
    // The id is an ordinary field, not a unique key; rows are told apart by their
    // persistentModelID.
    copy->setId(first->id());
    context.insert(first);
    context.insert(copy);
    context.save();
    EXPECT_EQ(context.fetchCount<SampleRecord>({.predicate = F::id == first->id()}), 2);
    EXPECT_NE(first->persistentModelID(), copy->persistentModelID());
    // The stored text is the upper-case canonical form (read back through a predicate on it).
    EXPECT_EQ(context.fetchCount<SampleRecord>({.predicate = F::id == QUuid::fromString(platform::uuidText(first->id()).toLower())}), 2);
}

TEST_F(StoreTest, IdentityMapGivesOneObjectPerRowPerContext)
{
    auto container = open();
    auto& context = container->mainContext();
    auto inserted = record(QStringLiteral("one"));
    context.insert(inserted);
    context.save();

    auto fetched = context.fetch<SampleRecord>();
    ASSERT_EQ(fetched.size(), 1u);
    // Comparing shared pointers compares addresses, so this asks for the very same object, not an
    // equal one.
    EXPECT_EQ(fetched.front(), inserted);
    EXPECT_EQ(context.fetch<SampleRecord>({.includePendingChanges = false}).front(), inserted);

    platform::ModelContext other(*container);
    auto elsewhere = other.fetch<SampleRecord>();
    ASSERT_EQ(elsewhere.size(), 1u);
    EXPECT_NE(elsewhere.front(), inserted);
    EXPECT_EQ(elsewhere.front()->modelContext(), &other);
    EXPECT_EQ(elsewhere.front()->persistentModelID(), inserted->persistentModelID());
    // A model belongs to one context at a time, so inserting it into another throws.
    EXPECT_THROW(context.insert(elsewhere.front()), platform::StoreError);
}

TEST_F(StoreTest, PersistentIdIsTemporaryUntilSavedThenStableAndNeverReused)
{
    auto container = open();
    auto& context = container->mainContext();
    auto a = record(QStringLiteral("a"));
    context.insert(a);
    // Copied by value, because save() gives the model a different identifier.
    const platform::PersistentIdentifier temporary = a->persistentModelID();
    EXPECT_TRUE(temporary.isTemporary());
    EXPECT_EQ(a->modelContext(), &context);
    context.save();
    const platform::PersistentIdentifier saved = a->persistentModelID();
    EXPECT_FALSE(saved.isTemporary());
    EXPECT_NE(saved, temporary);
    a->setTitle(QStringLiteral("changed"));
    context.save();
    EXPECT_EQ(a->persistentModelID(), saved);

    context.remove(a);
    EXPECT_TRUE(a->isDeleted());
    context.save();
    EXPECT_EQ(a->modelContext(), nullptr);
    auto b = record(QStringLiteral("b"));
    context.insert(b);
    context.save();
    // The deleted row was the highest in its table. SQLite would by default hand its row id out
    // again, and an old identifier would then point at a different record.
    EXPECT_NE(b->persistentModelID().rowID, saved.rowID);
}

TEST_F(StoreTest, PendingStateInsertedOrderRemoveAndRollback)
{
    auto container = open();
    auto& context = container->mainContext();
    auto kept = record(QStringLiteral("kept"));
    auto gone = record(QStringLiteral("gone"));
    context.insert(kept);
    context.insert(gone);
    context.save();
    EXPECT_FALSE(context.hasChanges());

    std::vector<std::shared_ptr<SampleRecord>> fresh;
    for (const char* title : {"c", "a", "b"}) {
        fresh.push_back(record(QString::fromLatin1(title)));
        context.insert(fresh.back());
    }
    context.insert(fresh.front());  // inserting twice changes nothing
    const auto inserted = context.insertedModels();
    ASSERT_EQ(inserted.size(), 3u);
    // The order is that of insertion, c, a, b, and not that of the titles.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(inserted[i], fresh[i]);

    // Removing an unsaved insert drops it at once.
    context.remove(fresh[1]);
    EXPECT_EQ(context.insertedModels().size(), 2u);
    EXPECT_TRUE(fresh[1]->isDeleted());
    EXPECT_EQ(fresh[1]->modelContext(), nullptr);

    kept->setTitle(QStringLiteral("renamed"));
    // Unlike the unsaved insert above, a stored row stays pending as removed until save, so the
    // rollback can bring it back.
    context.remove(gone);
    EXPECT_TRUE(context.hasChanges());

    // The spy starts after the edits, so the single signal counted below comes from the rollback
    // itself.
    QSignalSpy changed(&context, &platform::ModelContext::modelChanged);
    context.rollback();
    EXPECT_FALSE(context.hasChanges());
    EXPECT_TRUE(context.insertedModels().empty());
    EXPECT_EQ(kept->title(), QStringLiteral("kept"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(gone->isDeleted());
    EXPECT_EQ(fresh[0]->modelContext(), nullptr);
    // Nothing is pending any more, so this save must leave the two original rows as they were,
    // with neither the new title nor the dropped inserts.
    context.save();
    EXPECT_EQ(savedTitles(), (QList<QString>{QStringLiteral("gone"), QStringLiteral("kept")}));
}

TEST_F(StoreTest, ObserversSeeEachRealChangeAndCanLeave)
{
    auto container = open();
    auto& context = container->mainContext();
    auto model = record(QStringLiteral("x"));
    context.insert(model);
    context.save();

    std::vector<int> seen;
    const auto id = model->addObserver([&](platform::PersistentModel&, int field) { seen.push_back(field); });
    QSignalSpy contextSpy(&context, &platform::ModelContext::modelChanged);
    model->setCount(3);
    model->setCount(3);  // same value: no change, nothing pending
    model->setTitle(QStringLiteral("y"));
    // The repeated setCount(3) adds no entry: three calls give two notifications.
    EXPECT_EQ(seen, (std::vector<int>{F::count.index, F::title.index}));
    EXPECT_EQ(contextSpy.count(), 2);
    model->removeObserver(id);
    model->setCount(4);
    // The setCount(4) made after the observer left is not recorded.
    EXPECT_EQ(seen.size(), 2u);

    context.save();
    // The value equals the one just saved, so the setter leaves nothing pending.
    model->setCount(4);
    EXPECT_FALSE(context.hasChanges());
}

TEST_F(StoreTest, AutosaveWritesOnTheNextEventLoopTurn)
{
    auto container = open();
    auto& context = container->mainContext();
    context.setAutosaveEnabled(true);
    context.insert(record(QStringLiteral("auto")));
    EXPECT_TRUE(context.hasChanges());
    // The insert only schedules the save; one pass of the event loop carries it out.
    QCoreApplication::processEvents();
    EXPECT_FALSE(context.hasChanges());
    EXPECT_EQ(savedTitles(), QList<QString>{QStringLiteral("auto")});
}

TEST_F(StoreTest, StoreFilesArePrivate)
{
    auto container = open();
    container->mainContext().insert(record(QStringLiteral("x")));
    container->mainContext().save();
    EXPECT_EQ(fileMode(path()), 0600);
    // SQLite keeps the -wal and -shm files while the database is open and normally deletes them at
    // the last close, so the container must still be alive here.
    EXPECT_EQ(fileMode(path() + QStringLiteral("-wal")), 0600);
    EXPECT_EQ(fileMode(path() + QStringLiteral("-shm")), 0600);
}

namespace v2 {
// The same entity in a later schema version: two fields added.
#define SAMPLE_NOTE_V2_FIELDS(FIELD)                                                                  \
    FIELD(id, setId, QUuid, QUuid::createUuid(), platform::FieldOption::indexed)                     \
    FIELD(text, setText, QString, QString())                                                         \
    FIELD(serial, setSerial, QUuid, QUuid::createUuid())                                             \
    FIELD(weight, setWeight, int, 5, platform::FieldOption::indexed)

// The namespace lets this class share the name SampleNote with the earlier one in the same
// program.
class SampleNote : public platform::PersistentModel {
    TOVAN_PERSISTENT_MODEL(SampleNote, SAMPLE_NOTE_V2_FIELDS)
};
} // namespace v2

TEST_F(StoreTest, NewerSchemaAddsColumnsWithDefaultsToExistingRows)
{
    {
        // The rows are written under the older schema, and the container is closed before the
        // newer one opens the same file.
        auto container = open();
        for (int i = 0; i < 3; ++i) {
            auto note = std::make_shared<SampleNote>();
            note->setText(QString::number(i));
            container->mainContext().insert(note);
        }
        container->mainContext().save();
    }
    platform::ModelContainer upgraded(platform::Schema::of<SampleRecord, v2::SampleNote>({1, 1, 0}), path());
    // Sorting by text fixes the positions, so notes[2] is the one written as "2".
    auto notes = upgraded.mainContext().fetch<v2::SampleNote>({.sortBy = {{v2::SampleNote::Fields::text}}});
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[2]->text(), QStringLiteral("2"));
    EXPECT_EQ(notes[0]->weight(), 5);
    EXPECT_FALSE(notes[0]->serial().isNull());
    // The default is an expression that makes a new id, so it has to be evaluated for each
    // existing row. One value shared by the whole column would pass the null check above and fail
    // here.
    EXPECT_NE(notes[0]->serial(), notes[1]->serial());
}
