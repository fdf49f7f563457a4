#include "tests/Platform/ObjectStore/StoreTestSupport.h"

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
    EXPECT_EQ(withImage.front()->image(), imageBytes(4));
    EXPECT_EQ(withImage.front()->image(), imageBytes(4));
    EXPECT_EQ(container->externalReadCount(), 1u);
    auto without = context.fetch<SampleRecord>({.predicate = F::title == QStringLiteral("5")});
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
