#include "tests/Platform/ObjectStore/SampleStoreFixture.h"
#include "support/WaitForCallback.h"

#include <sqlite3.h>

using platform::FetchDescriptor;
using F = SampleRecord::Fields;

namespace {

QByteArray imageBytes(int seed)
{
    return QByteArray(50'000 + seed, char('a' + seed % 26));
}

} // namespace

TEST_F(StoreTest, ExternalBytesAreReadOnFirstAccessOnlyAndNeverByFetches)
{
    {
        auto container = open();
        for (int i = 0; i < 20; ++i) {
            auto model = record(QString::number(i));
            if (i % 2 == 0)
                model->setImage(imageBytes(i));
            container->mainContext().insert(model);
        }
        container->mainContext().save();
    }
    auto container = open();
    auto& context = container->mainContext();
    const auto all = context.fetch<SampleRecord>({.sortBy = {{F::createdAt}}});
    ASSERT_EQ(all.size(), 20u);
    EXPECT_EQ(context.fetchCount<SampleRecord>({.predicate = F::image.isNotNull()}), 10);
    for (const auto& model : all)
        (void)model->title();
    EXPECT_EQ(container->externalReadCount(), 0u);

    auto withImage = context.fetch<SampleRecord>({.predicate = F::title == QStringLiteral("4")});
    ASSERT_EQ(withImage.size(), 1u);
    EXPECT_TRUE(withImage.front()->hasStoredBytes(F::image.index));
    EXPECT_EQ(withImage.front()->image(), imageBytes(4));
    EXPECT_EQ(container->externalReadCount(), 1u);
    auto without = context.fetch<SampleRecord>({.predicate = F::title == QStringLiteral("5")});
    EXPECT_FALSE(without.front()->hasStoredBytes(F::image.index));
    EXPECT_EQ(without.front()->image(), std::nullopt);
    EXPECT_EQ(container->externalReadCount(), 1u);  // absent bytes need no read
}

TEST_F(StoreTest, UnreadBytesSurviveOtherChangesRollbackAndReplacement)
{
    {
        auto container = open();
        for (int i = 0; i < 3; ++i) {
            auto model = record(QString::number(i));
            model->setImage(imageBytes(i));
            container->mainContext().insert(model);
        }
        container->mainContext().save();
    }
    {
        auto container = open();
        auto& context = container->mainContext();
        auto rows = context.fetch<SampleRecord>({.sortBy = {{F::title}}});
        rows[0]->setTitle(QStringLiteral("0 renamed"));  // the unread bytes stay where they are
        rows[1]->setImage(QByteArray("replaced"));
        rows[2]->setImage(std::nullopt);
        context.save();

        rows[0]->setImage(QByteArray("temporary"));
        context.rollback();
        EXPECT_EQ(rows[0]->image(), imageBytes(0));
    }
    auto container = open();
    auto rows = container->mainContext().fetch<SampleRecord>({.sortBy = {{F::title}}});
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]->image(), imageBytes(0));
    EXPECT_EQ(rows[1]->image(), QByteArray("replaced"));
    EXPECT_EQ(rows[2]->image(), std::nullopt);
    EXPECT_EQ(container->mainContext().fetchCount<SampleRecord>({.predicate = F::image.isNull()}), 1);
}

TEST_F(StoreTest, SavedBytesLeaveMemoryAndAreReadBackOnAccess)
{
    auto container = open({.failNextWrites = 1});
    auto& context = container->mainContext();
    const QByteArray bytes = imageBytes(7);
    auto model = record(QStringLiteral("kept"));
    model->setImage(bytes);
    context.insert(model);

    // A failed save keeps them: they are not in the store yet.
    EXPECT_THROW(context.save(), platform::StoreError);
    EXPECT_FALSE(bytes.isDetached()) << "the model still holds the bytes";

    // Once saved, the model lets go of them (the copy here is the only one left) and reads them
    // for each caller, never keeping them: a list of image items holds no image bytes however
    // often they are shown or pasted.
    context.save();
    EXPECT_TRUE(bytes.isDetached());
    EXPECT_EQ(context.fetchCount<SampleRecord>({.predicate = F::image.isNotNull()}), 1);
    EXPECT_EQ(container->externalReadCount(), 0u);
    EXPECT_TRUE(model->hasStoredBytes(F::image.index));
    EXPECT_EQ(model->image(), bytes);
    EXPECT_FALSE(model->isValueResident(F::image.index));
    EXPECT_EQ(model->image(), bytes);
    EXPECT_EQ(container->externalReadCount(), 2u);

    model->setTitle(QStringLiteral("kept, renamed"));
    context.save();
    EXPECT_EQ(model->image(), bytes);
    EXPECT_FALSE(model->isValueResident(F::image.index));
    EXPECT_EQ(container->externalReadCount(), 3u);

    // Absent bytes stay absent without a read.
    auto none = record(QStringLiteral("none"));
    context.insert(none);
    context.save();
    EXPECT_FALSE(none->hasStoredBytes(F::image.index));
    EXPECT_EQ(none->image(), std::nullopt);
    EXPECT_EQ(container->externalReadCount(), 3u);
}

TEST_F(StoreTest, BytesWrittenAheadAreLinkedBySaveAndRemovedWhenNoSaveComes)
{
    // Rows of the side table: all of them, and those whose model row does not exist (yet).
    const auto sideRows = [this](bool unlinkedOnly) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(path()).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* count = nullptr;
        const QByteArray sql = QByteArray("SELECT count(*) FROM \"SampleRecord$external\"")
            + (unlinkedOnly ? " WHERE owner NOT IN (SELECT _pk FROM SampleRecord)" : "");
        sqlite3_prepare_v2(db, sql.constData(), -1, &count, nullptr);
        sqlite3_step(count);
        const int rows = sqlite3_column_int(count, 0);
        sqlite3_finalize(count);
        sqlite3_close(db);
        return rows;
    };
    const auto writeAhead = [](platform::ModelContainer& container, const QByteArray& bytes) {
        ASSERT_TRUE(testsupport::waitForCallback([&](std::function<void()> done) {
            container.prewriteExternal(SampleRecord::Fields::image, bytes, std::move(done));
        })) << "writing ahead never reported its end";
    };

    const QByteArray image = imageBytes(3);
    {
        auto container = open();
        auto& context = container->mainContext();
        writeAhead(*container, image);
        QByteArray abandoned = imageBytes(5);
        writeAhead(*container, abandoned);
        EXPECT_EQ(sideRows(true), 2);

        // The save takes over the row written ahead; the one nothing holds any more goes with it.
        auto model = record(QStringLiteral("ahead"));
        model->setImage(image);
        context.insert(model);
        abandoned = QByteArray();
        context.save();
        EXPECT_EQ(sideRows(false), 1);
        EXPECT_EQ(sideRows(true), 0);

        // One written ahead when the app stops before its save.
        writeAhead(*container, imageBytes(9));
    }
    // Another engine on the store leaves it alone until it writes ahead itself: the bytes could
    // be those of an engine whose save is still to come.
    auto reopened = open();
    // Nothing to wait for: opening starts no work that could remove them, and the check is that
    // none does. The pause only gives a wrongly started removal the time to show.
    testsupport::letTimePass(50);
    EXPECT_EQ(sideRows(true), 1);
    const QByteArray next = imageBytes(4);
    writeAhead(*reopened, next);
    EXPECT_EQ(sideRows(true), 1) << "the abandoned bytes are gone, the new ones stay for their save";
    auto model = record(QStringLiteral("next"));
    model->setImage(next);
    reopened->mainContext().insert(model);
    reopened->mainContext().save();
    EXPECT_EQ(sideRows(true), 0);
    EXPECT_EQ(sideRows(false), 2);
    const auto saved = open()->mainContext().fetch<SampleRecord>({});
    ASSERT_EQ(saved.size(), 2u);
    for (const auto& one : saved)
        EXPECT_EQ(one->image(), one->title() == QStringLiteral("ahead") ? image : next);
}

// While one engine's bytes written ahead wait for their save, engines opened on the same store
// (another process reading it) do not take them for abandoned.
TEST_F(StoreTest, BytesWrittenAheadSurviveAnotherEngineOnTheStore)
{
    auto container = open();
    const QByteArray image = imageBytes(6);
    ASSERT_TRUE(testsupport::waitForCallback([&](std::function<void()> done) {
        container->prewriteExternal(SampleRecord::Fields::image, image, std::move(done));
    })) << "writing ahead never reported its end";
    for (int i = 0; i < 3; ++i) {
        auto other = open();
        EXPECT_TRUE(other->mainContext().fetch<SampleRecord>({}).empty());
        // The check is that nothing happens: a removal wrongly started by the open would show
        // within this pause.
        testsupport::letTimePass(20);
    }
    auto model = record(QStringLiteral("ahead"));
    model->setImage(image);
    container->mainContext().insert(model);
    container->mainContext().save();
    const auto saved = open()->mainContext().fetch<SampleRecord>({});
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved.front()->image(), image);
}
