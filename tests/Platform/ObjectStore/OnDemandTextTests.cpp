/*
 * Checks how the store treats text fields marked textOnDemand: once saved, a text longer than
 * platform::onDemandTextLimit leaves the model, which keeps its length and head and reads the rest
 * from the store when asked. The tests save LongNote objects through a container's main context,
 * then look at residency, stored length, head and whole text. Several open a second container on
 * the same file, so that the checks run on loaded rows and not on the objects that were inserted.
 * Others use SQLite directly, to measure its memory, to build an older table or to count side
 * rows.
 */
#include "Platform/ObjectStore/StoreEngine.h"
#include "tests/Platform/ObjectStore/SampleStoreFixture.h"
#include "support/WaitForCallback.h"

#include <sqlite3.h>

using platform::FetchDescriptor;

// Both texts are on demand, but only draft is optional, so the tests can tell a missing text from
// an empty one. The order field gives fetches a fixed sequence.
#define LONG_NOTE_FIELDS(FIELD)                                                                        \
    FIELD(id, setId, QUuid, QUuid::createUuid(), platform::FieldOption::indexed)                     \
    FIELD(order, setOrder, int, 0)                                                                   \
    FIELD(body, setBody, QString, QString(), platform::FieldOption::textOnDemand)                    \
    FIELD(draft, setDraft, std::optional<QString>, std::nullopt, platform::FieldOption::textOnDemand)

class LongNote : public platform::PersistentModel {
    TOVAN_PERSISTENT_MODEL(LongNote, LONG_NOTE_FIELDS)
};

namespace {

using F = LongNote::Fields;

// Long enough to leave the row, with a surrogate pair across the head's end and text after it.
QString longText(int seed, qsizetype size = 50'000)
{
    QString text = QStringLiteral("note %1 ").arg(seed);
    // Pads to one unit short of the head, so the pair added next takes indices onDemandTextHead -
    // 1 and onDemandTextHead. With a head of 512 and "note 1 " (7 units), 504 x's are added and
    // the pair sits at 511 and 512.
    text += QString(platform::onDemandTextHead - text.size() - 1, u'x');
    text += QString::fromUtf8("😀");
    while (text.size() < size)
        text += QStringLiteral("Grüße %1, ").arg(text.size());
    return text;
}

class OnDemandTextTest : public StoreTest {
protected:
    // Each call opens the same path(), so a later container sees what an earlier one saved.
    // Autosave is off so that changes reach the file only where a test calls save(); the residency
    // checks before and after a save rely on that.
    std::unique_ptr<platform::ModelContainer> openNotes()
    {
        auto container = std::make_unique<platform::ModelContainer>(platform::Schema::of<LongNote>({1, 0, 0}), path());
        container->mainContext().setAutosaveEnabled(false);
        return container;
    }

    // Sorting by order lets a test match notes[i] with the i-th note it wrote.
    std::vector<std::shared_ptr<LongNote>> fetchAll(platform::ModelContainer& container)
    {
        return container.mainContext().fetch<LongNote>({.sortBy = {{F::order}}});
    }
};

} // namespace

TEST_F(OnDemandTextTest, LongTextsLeaveMemoryOnceSavedAndAreReadBackWhole)
{
    struct Case {
        QString body;
        std::optional<QString> draft;
    };
    // The cases cover both sides of the limit: exactly onDemandTextLimit units stay in the row,
    // one more leaves it. The first two also tell a missing draft from an empty one, which both
    // have length 0 and differ only in what draft() returns.
    const std::vector<Case> cases = {
        {QString(), std::nullopt},
        {QStringLiteral("short"), QString()},
        {QString(platform::onDemandTextLimit, u'a'), QString(platform::onDemandTextLimit + 1, u'b')},
        {longText(1), longText(2, 300'000)},
        // Written into its side row a slice at a time: a pair across a slice's end stays whole.
        {QString(256 * 1024 - 1, u'a') + QString::fromUtf8("😀") + longText(3, 600'000), std::nullopt},
    };
    std::vector<std::shared_ptr<LongNote>> inserted;
    {
        auto container = openNotes();
        for (size_t i = 0; i < cases.size(); ++i) {
            auto note = std::make_shared<LongNote>();
            note->setOrder(int(i));
            note->setBody(cases[i].body);
            note->setDraft(cases[i].draft);
            container->mainContext().insert(note);
            inserted.push_back(note);
        }
        // The last body is far over the limit, yet it stays in memory until the save: before that
        // the store has no copy to read it from.
        EXPECT_TRUE(inserted.back()->isValueResident(F::body.index));
        container->mainContext().save();
        // Saved: the long ones keep only their head, and still read whole.
        for (size_t i = 0; i < cases.size(); ++i) {
            const bool bodyLong = cases[i].body.size() > platform::onDemandTextLimit;
            EXPECT_EQ(inserted[i]->isValueResident(F::body.index), !bodyLong) << i;
            EXPECT_EQ(inserted[i]->storedTextLength(F::body.index), cases[i].body.size()) << i;
            EXPECT_EQ(inserted[i]->body(), cases[i].body) << i;
            EXPECT_EQ(inserted[i]->draft(), cases[i].draft) << i;
        }
    }
    auto container = openNotes();
    const auto notes = fetchAll(*container);
    ASSERT_EQ(notes.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& note = *notes[i];
        const bool bodyLong = cases[i].body.size() > platform::onDemandTextLimit;
        EXPECT_EQ(note.isValueResident(F::body.index), !bodyLong) << i;
        EXPECT_EQ(note.storedTextLength(F::body.index), cases[i].body.size()) << i;
        EXPECT_EQ(note.storedTextLength(F::draft.index), cases[i].draft.value_or(QString()).size()) << i;
        // The head's length varies with the text, so only as much as it holds is compared. The
        // exact length is checked for notes[3] at the end.
        const QString head = note.storedTextHead(F::body.index);
        EXPECT_EQ(cases[i].body.left(head.size()), head) << i;
        EXPECT_EQ(note.body(), cases[i].body) << i;
        EXPECT_EQ(note.draft(), cases[i].draft) << i;
        // Reading does not bring the text back into the model.
        EXPECT_EQ(note.isValueResident(F::body.index), !bodyLong) << i;
        // A resident text is read in place from the loaded row; a long one is not there to read.
        const std::optional<QByteArrayView> inPlace = note.packedText(F::body.index);
        // Must be an ASSERT or a guarded read, since the view is dereferenced below only when
        // there is one.
        ASSERT_EQ(inPlace.has_value(), !bodyLong) << i;
        if (inPlace) {
            EXPECT_EQ(QString::fromUtf8(*inPlace), cases[i].body) << i;
        }
    }
    // The result here is an empty view, not std::nullopt: std::nullopt means the text cannot be
    // read in place, which is different from there being none.
    EXPECT_EQ(notes[0]->packedText(F::draft.index), QByteArrayView()) << "no draft reads as no text";
    // Changes a field other than body, to show that a write to one field ends in-place reading for
    // the others too.
    notes[1]->setOrder(7);
    EXPECT_FALSE(notes[1]->packedText(F::body.index)) << "a write unpacks the row";
    // The head never splits the surrogate pair that straddles its end.
    EXPECT_EQ(notes[3]->storedTextHead(F::body.index).size(), platform::onDemandTextHead - 1);
}

TEST_F(OnDemandTextTest, SQLiteHoldsNoCopyOfALongTextWhileSavingIt)
{
    auto container = openNotes();
    auto note = std::make_shared<LongNote>();
    note->setBody(longText(4, 8'000'000));
    const qsizetype utf8Size = note->body().toUtf8().size();
    container->mainContext().insert(note);
    // SQLite reports 0 when its memory statistics are switched off, and the limit checked below
    // would then hold without proving anything.
    ASSERT_GT(sqlite3_memory_used(), 0) << "SQLite counts no memory here";
    // Resets the high-water mark to the present use, so that the peak measured below comes from
    // the save and not from opening the store.
    sqlite3_memory_highwater(1);
    const sqlite3_int64 before = sqlite3_memory_used();
    container->mainContext().save();
    // Its page cache and statements, not the text's megabytes.
    EXPECT_LT(sqlite3_memory_highwater(0) - before, utf8Size / 4);
    // Guards against a low peak reached by not storing the whole text.
    EXPECT_EQ(note->body(), longText(4, 8'000'000));
}

TEST_F(OnDemandTextTest, EditsDeletesAndRollbackKeepTextsRight)
{
    {
        auto container = openNotes();
        for (int i = 0; i < 3; ++i) {
            auto note = std::make_shared<LongNote>();
            note->setOrder(i);
            note->setBody(longText(i));
            container->mainContext().insert(note);
        }
        container->mainContext().save();
    }
    // Loads the notes afresh, so the edits below start from long texts that are in the store and
    // not in the models.
    auto container = openNotes();
    auto& context = container->mainContext();
    auto notes = fetchAll(*container);
    ASSERT_EQ(notes.size(), 3u);
    ASSERT_EQ(notes[0]->body(), longText(0));  // now in the read cache

    // Another field changes: the text stays where it is.
    notes[0]->setOrder(10);
    // Long → short, and long → other long.
    notes[1]->setBody(QStringLiteral("now short"));
    // Together the three edits cover a kept, a removed and a replaced long text in a single save.
    notes[2]->setBody(longText(7));
    context.save();
    EXPECT_FALSE(notes[0]->isValueResident(F::body.index));
    EXPECT_TRUE(notes[1]->isValueResident(F::body.index));
    EXPECT_FALSE(notes[2]->isValueResident(F::body.index));

    // A rolled-back edit gives the saved long text back.
    notes[2]->setBody(QStringLiteral("draft"));
    context.rollback();
    EXPECT_EQ(notes[2]->body(), longText(7));

    context.remove(notes[1]);
    context.save();

    // The first container is still open, so this one reads what was committed to the file. Note 1
    // is gone, and note 0 now has order 10, so it comes after note 2: the bodies are longText(7),
    // then longText(0).
    auto reopened = openNotes();
    const auto again = fetchAll(*reopened);
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[0]->body(), longText(7));
    EXPECT_EQ(again[1]->order(), 10);
    EXPECT_EQ(again[1]->body(), longText(0));
    EXPECT_THROW(reopened->mainContext().fetch<LongNote>({.sortBy = {{F::body}}}), platform::StoreError);
}

TEST_F(OnDemandTextTest, AStoreWrittenBeforeTheFieldWasOnDemandMovesItsLongTextsAside)
{
    // The same table as LongNote's, from the time every text stayed in its row.
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path().toUtf8().constData(), &db), SQLITE_OK);
        const char* sql = "CREATE TABLE \"LongNote\" (\"_pk\" INTEGER PRIMARY KEY AUTOINCREMENT, \"id\" TEXT, "
                          "\"order\" INTEGER, \"body\" TEXT, \"draft\" TEXT);"
                          "PRAGMA user_version = 1000000;";
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_stmt* insert = nullptr;
        // draft is left out and so stays NULL, as for a note without one.
        sqlite3_prepare_v2(db, "INSERT INTO \"LongNote\" (\"id\", \"order\", \"body\") VALUES (?, ?, ?)", -1, &insert, nullptr);
        for (int i = 0; i < 2; ++i) {
            const QByteArray id = platform::uuidText(QUuid::createUuid()).toUtf8();
            const QByteArray body = (i == 0 ? longText(0) : QStringLiteral("short")).toUtf8();
            // Bindings outlive sqlite3_reset, while id and body are destroyed at the end of each
            // pass; SQLITE_TRANSIENT makes SQLite take its own copy.
            sqlite3_bind_text(insert, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, 2, i);
            sqlite3_bind_text(insert, 3, body.constData(), int(body.size()), SQLITE_TRANSIENT);
            ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
            sqlite3_reset(insert);
        }
        // The statement has to go first: sqlite3_close refuses to close a connection that still
        // has one.
        sqlite3_finalize(insert);
        sqlite3_close(db);
    }
    auto container = openNotes();
    const auto notes = fetchAll(*container);
    ASSERT_EQ(notes.size(), 2u);
    // Nothing was saved through this container, so opening and fetching alone must have moved the
    // long text out of the model.
    EXPECT_FALSE(notes[0]->isValueResident(F::body.index));
    EXPECT_EQ(notes[0]->body(), longText(0));
    EXPECT_TRUE(notes[1]->isValueResident(F::body.index));
    EXPECT_EQ(notes[1]->body(), QStringLiteral("short"));
}

TEST_F(OnDemandTextTest, RowsLoadBySliceInTheOrderAsked)
{
    auto container = openNotes();
    auto& context = container->mainContext();
    for (int i = 0; i < 10; ++i) {
        auto note = std::make_shared<LongNote>();
        note->setOrder(i);
        note->setBody(i % 3 == 0 ? longText(i) : QString::number(i));
        context.insert(note);
    }
    context.save();
    // The IDs are taken before the removal below, so the list deliberately keeps one whose row is
    // gone by the time it is loaded.
    const std::vector<qint64> rows = context.fetchRowIDs<LongNote>({.sortBy = {{F::order, platform::SortOrder::reverse}}});
    ASSERT_EQ(rows.size(), 10u);
    // Holding these objects keeps them alive, so the last check can compare pointers.
    const auto held = fetchAll(*container);
    context.remove(held[4]);
    context.save();

    std::vector<int> orders;
    for (size_t start = 0; start < rows.size(); start += 4) {
        // The slices cover orders 9 to 6, 5 to 2, and 1 to 0; std::min ends the last one at 10
        // instead of 12. The second asks for the deleted note 4 and returns just 5, 3 and 2, so a
        // missing row is skipped without disturbing the rest.
        const std::vector<qint64> slice(rows.begin() + qsizetype(start), rows.begin() + qsizetype(std::min(start + 4, rows.size())));
        for (const auto& note : context.fetchRows<LongNote>(slice)) {
            orders.push_back(note->order());
            EXPECT_EQ(note->body(), note->order() % 3 == 0 ? longText(note->order()) : QString::number(note->order()));
        }
    }
    EXPECT_EQ(orders, (std::vector<int>{9, 8, 7, 6, 5, 3, 2, 1, 0}));
    // The identity map holds: the same objects as the full fetch.
    EXPECT_EQ(context.fetchRows<LongNote>({rows.back()}).front(), held[0]);
}

// A long text written ahead is taken by the save of the model holding that very string, which
// then writes only the model's row; a string merely equal to it is saved whole and the text
// written ahead is dropped with that save.
TEST_F(OnDemandTextTest, ALongTextWrittenAheadIsTakenByTheSaveOfThatVeryString)
{
    // Counts through a separate read-only connection, which sees only committed rows. A count of 2
    // before any save therefore shows that the texts written ahead are already in the file.
    const auto sideRows = [this] {
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(path()).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* count = nullptr;
        sqlite3_prepare_v2(db, "SELECT count(*) FROM \"LongNote$external\"", -1, &count, nullptr);
        sqlite3_step(count);
        const int rows = sqlite3_column_int(count, 0);
        sqlite3_finalize(count);
        sqlite3_close(db);
        return rows;
    };
    const QString taken = longText(1, 400'000);
    {
        auto container = openNotes();
        // Waits for done, so the text is in the store before the next step. A failed ASSERT leaves
        // only this lambda, not the test.
        const auto writeAhead = [&](const QString& text) {
            ASSERT_TRUE(testsupport::waitForCallback([&](std::function<void()> done) {
                container->prewriteLongText(F::body, text, std::move(done));
            })) << "writing ahead never reported its end";
        };
        QString equalCopy = longText(2, 300'000);
        writeAhead(taken);
        writeAhead(equalCopy);
        EXPECT_EQ(sideRows(), 2);

        auto first = std::make_shared<LongNote>();
        first->setOrder(0);
        first->setBody(taken);
        auto second = std::make_shared<LongNote>();
        second->setOrder(1);
        // This QString constructor copies the characters into a new buffer, whereas setBody(taken)
        // above passes a string that shares its data with the one written ahead.
        second->setBody(QString(equalCopy.constData(), equalCopy.size()));  // equal, not the same data
        // Lets go of the test's own reference to the string written ahead.
        equalCopy = QString();
        container->mainContext().insert(first);
        container->mainContext().insert(second);
        // Of the two rows written ahead, the first is taken over and the second dropped, while one
        // is added for the equal copy: 2 - 1 + 1 = 2.
        container->mainContext().save();
        EXPECT_EQ(sideRows(), 2) << "one row taken over, one written by the save, none left over";
    }
    auto reopened = openNotes();
    const auto notes = fetchAll(*reopened);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0]->body(), taken);
    EXPECT_EQ(notes[1]->body(), longText(2, 300'000));
}

// The beginning of a long text is read off the calling thread as far as asked, never a character
// cut in two; a resident text is not read (its model has it), and a text whose row is gone reads
// as nothing.
TEST_F(OnDemandTextTest, TheBeginningOfALongTextIsReadInTheBackgroundAsFarAsAsked)
{
    auto container = openNotes();
    auto note = std::make_shared<LongNote>();
    note->setBody(longText(3, 100'000));
    container->mainContext().insert(note);
    container->mainContext().save();
    ASSERT_FALSE(note->isValueResident(F::body.index));
    const QString whole = longText(3, 100'000);
    const QByteArray utf8 = whole.toUtf8();
    // The emoji at the head's end is bytes 511 to 514 of the UTF-8.
    const qsizetype pair = utf8.indexOf("😀");
    // The limit is in bytes, the expected head in UTF-16 units. With the emoji at byte 511, a
    // limit of 513 ends inside it and gives the 511 units before it; 515 takes it in and gives 513
    // units. A limit past the end gives the whole text.
    const struct {
        qint64 bytes;
        QString head;
    } cases[] = {
        {pair + 2, whole.left(platform::onDemandTextHead - 1)},
        {pair + 4, whole.left(platform::onDemandTextHead + 1)},
        {utf8.size() + 100, whole},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        std::optional<QString> head;
        ASSERT_TRUE(testsupport::waitForCallback([&](std::function<void()> done) {
            ASSERT_TRUE(note->readTextHeadInBackground(F::body.index, c.bytes, [&, done](std::optional<QString> text) {
                head = std::move(text);
                // Comes after the assignment, because the wait ends with done() and head is read
                // right after it.
                done();
            }));
        }));
        EXPECT_EQ(head, c.head);
    }

    auto resident = std::make_shared<LongNote>();
    resident->setBody(QStringLiteral("short"));
    container->mainContext().insert(resident);
    container->mainContext().save();
    // A false return means that no read was started, so the callback must not run.
    EXPECT_FALSE(resident->readTextHeadInBackground(F::body.index, 10, [](std::optional<QString>) { ADD_FAILURE(); }));

    container->mainContext().remove(note);
    container->mainContext().save();
    std::optional<QString> gone;
    ASSERT_TRUE(testsupport::waitForCallback([&](std::function<void()> done) {
        // The model object outlives its row because the test still holds it. The read may be
        // refused at once, in which case done() is called here to end the wait, or it may start
        // and report no text; both leave gone empty.
        if (!note->readTextHeadInBackground(F::body.index, 100, [&, done](std::optional<QString> text) {
                gone = std::move(text);
                done();
            }))
            done();
    }));
    EXPECT_FALSE(gone.has_value());
}
