// Another program holding the store's write lock for a while: every save and index merge refused
// meanwhile leaves the connection as it was, and the first save after the lock is gone writes
// everything that waited.
#include "tests/Platform/ObjectStore/SampleStoreFixture.h"
#include "support/StoreLockHolder.h"

using namespace platform;

namespace {

struct LockCase {
    const char* begin;
    const char* name;
    friend void PrintTo(const LockCase& lock, std::ostream* out) { *out << lock.begin; }
};

class StoreLockTest : public StoreTest, public ::testing::WithParamInterface<LockCase> {};

} // namespace

TEST_P(StoreLockTest, SavesAndMergesRefusedDuringALockLeaveNothingOpenAndTheNextSaveWritesEverything)
{
    QList<QString> expected;
    {
        auto container = open();
        SubstringIndex& index = container->addSubstringIndex(sampleTitleIndex());
        ModelContext& context = container->mainContext();
        // Enough saves for the index to have segments to merge.
        for (int i = 0; i < 40; ++i) {
            const QString title = QStringLiteral("before lock %1").arg(i, 2, 10, QLatin1Char('0'));
            context.insert(record(title));
            context.save();
            expected.append(title);
        }

        auto other = std::make_unique<testsupport::StoreLockHolder>(path(), QString::fromLatin1(GetParam().begin));
        ASSERT_TRUE(other->isLocked());

        // A merge step and saves while the lock is held: all refused as busy.
        EXPECT_THROW(index.mergeStep(32), StoreError);
        for (int i = 0; i < 3; ++i) {
            const QString title = QStringLiteral("during lock %1").arg(i);
            context.insert(record(title));
            expected.append(title);
            try {
                context.save();
                ADD_FAILURE() << "a save went through while another program held the store";
            } catch (const StoreError& error) {
                EXPECT_TRUE(error.isBusy()) << error.message().toStdString();
            }
            EXPECT_THROW(index.mergeStep(32), StoreError);
        }
        EXPECT_TRUE(context.hasChanges());

        ASSERT_TRUE(other->release());
        // Nothing of ours keeps the store: another program can write again at once, before and
        // after our next save.
        EXPECT_TRUE(testsupport::StoreLockHolder(path()).release());

        context.insert(record(QStringLiteral("after lock")));
        expected.append(QStringLiteral("after lock"));
        ASSERT_NO_THROW(context.save());
        EXPECT_FALSE(context.hasChanges());
        ASSERT_NO_THROW(while (index.mergeStep(32)) {});
        EXPECT_TRUE(testsupport::StoreLockHolder(path()).release());

        // The index answers for the rows saved after the lock.
        const auto found = index.rowsContaining(QStringLiteral("during lock"));
        ASSERT_TRUE(found.has_value());
        int rows = 0;
        for (qint64 row = 1; row <= 100; ++row)
            rows += found->contains(row) ? 1 : 0;
        EXPECT_EQ(rows, 3);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(savedTitles(), expected);
}

INSTANTIATE_TEST_SUITE_P(Locks, StoreLockTest,
                         ::testing::Values(LockCase{"BEGIN IMMEDIATE", "Immediate"}, LockCase{"BEGIN EXCLUSIVE", "Exclusive"}),
                         [](const auto& info) { return std::string(info.param.name); });
