// A long text's search-index entry is written by the store's writer thread after its save: the
// save marks the row unindexed, so a search reads that text directly, and the writer replaces the
// mark with the entry. Whatever the writer has done so far, searches answer exactly: the row is
// found by what its saved text holds and by nothing else.
#include "tests/Platform/ObjectStore/SampleStoreFixture.h"
#include "support/LogCapture.h"
#include "support/StoreLockHolder.h"
#include "support/WaitUntil.h"

#include <QLoggingCategory>
#include <QScopeGuard>
#include <QSemaphore>

#include <algorithm>
#include <atomic>

using namespace platform;

namespace {

// Longer than a save indexes itself, with `word` in its middle.
QString longTitle(const QString& word)
{
    const QString filler = QStringLiteral("quarterly minutes of the meeting ").repeated(1200);
    return filler + word + u' ' + filler;
}

// The store's writer thread, held at its next flush of the log until released: what a save hands
// it afterwards waits behind that flush.
class HeldWriter {
public:
    ModelContainerOptions options()
    {
        return {.beforeLogSync = [this] {
            if (hold_) {
                held_.release();
                release_.acquire();
            }
        }};
    }
    void hold() { hold_ = true; }
    bool isHeld() { return testsupport::waitUntil([&] { return held_.available() > 0; }); }
    void release()
    {
        hold_ = false;
        held_.acquire(held_.available());
        release_.release();
    }

private:
    std::atomic<bool> hold_{false};
    QSemaphore held_;
    QSemaphore release_;
};

class LongTextIndexTest : public StoreTest {
protected:
    // The rows the index names for `needle`, with the rows it leaves to a direct search of their
    // texts searched as the caller would (here: by the saved titles).
    struct Answer {
        RowSet rows;
        std::vector<qint64> unsearched;
    };
    static Answer ask(SubstringIndex& index, const QString& needle)
    {
        Answer answer;
        const std::optional<RowSet> rows = index.rowsContaining(needle, {}, &answer.unsearched);
        EXPECT_TRUE(rows.has_value());
        answer.rows = rows.value_or(RowSet());
        std::sort(answer.unsearched.begin(), answer.unsearched.end());
        return answer;
    }
    static std::vector<qint64> found(SubstringIndex& index, const QString& needle)
    {
        const std::optional<RowSet> rows = index.rowsContaining(needle);
        std::vector<qint64> list;
        for (qint64 row = 1; row <= 20; ++row)
            if (rows && rows->contains(row))
                list.push_back(row);
        return list;
    }
};

} // namespace

TEST_F(LongTextIndexTest, ALongTextIsFoundExactlyBeforeAndAfterTheWriterIndexesIt)
{
    HeldWriter writer;
    auto container = open(writer.options());
    SubstringIndex& index = container->addSubstringIndex(sampleTitleIndex());
    ModelContext& context = container->mainContext();
    auto shortOne = record(QStringLiteral("a zebra, short"));
    auto longOne = record(longTitle(QStringLiteral("zebra")));
    context.insert(shortOne);
    context.insert(longOne);

    writer.hold();
    context.save();
    ASSERT_TRUE(writer.isHeld());
    const qint64 shortRow = shortOne->persistentModelID().rowID;
    const qint64 longRow = longOne->persistentModelID().rowID;
    // The save left the long text's entry to the writer: the row is named for a direct search,
    // and found by one.
    Answer answer = ask(index, QStringLiteral("zebra"));
    EXPECT_EQ(answer.unsearched, std::vector<qint64>{longRow});
    EXPECT_TRUE(answer.rows.contains(shortRow));
    EXPECT_EQ(found(index, QStringLiteral("zebra")), (std::vector<qint64>{shortRow, longRow}));
    EXPECT_EQ(found(index, QStringLiteral("okapi")), std::vector<qint64>{});
    {
        // Another process on the store, as the next launch after this one was killed here.
        auto other = open();
        SubstringIndex& otherIndex = other->addSubstringIndex(sampleTitleIndex());
        EXPECT_EQ(found(otherIndex, QStringLiteral("zebra")), (std::vector<qint64>{shortRow, longRow}));
    }

    writer.release();
    ASSERT_TRUE(container->waitForWrites(testsupport::kPatienceMs));
    answer = ask(index, QStringLiteral("zebra"));
    EXPECT_EQ(answer.unsearched, std::vector<qint64>{});
    EXPECT_TRUE(answer.rows.contains(shortRow));
    EXPECT_TRUE(answer.rows.contains(longRow));
    EXPECT_EQ(found(index, QStringLiteral("okapi")), std::vector<qint64>{});

    // Saves after it, each while the writer still has the one before to write: the last save's
    // text is the one found, whichever entries the writer wrote meanwhile, and a deleted row is
    // never found.
    auto gone = record(longTitle(QStringLiteral("gazelle")));
    context.insert(gone);
    writer.hold();
    longOne->setTitle(longTitle(QStringLiteral("okapi")));
    context.save();
    ASSERT_TRUE(writer.isHeld());
    longOne->setTitle(longTitle(QStringLiteral("ibex")));
    context.remove(gone);
    context.save();
    for (const bool written : {false, true}) {
        SCOPED_TRACE(written ? "after the writer" : "before the writer");
        EXPECT_EQ(found(index, QStringLiteral("zebra")), std::vector<qint64>{shortRow});
        EXPECT_EQ(found(index, QStringLiteral("okapi")), std::vector<qint64>{});
        EXPECT_EQ(found(index, QStringLiteral("ibex")), std::vector<qint64>{longRow});
        EXPECT_EQ(found(index, QStringLiteral("gazelle")), std::vector<qint64>{});
        EXPECT_EQ(ask(index, QStringLiteral("ibex")).unsearched, written ? std::vector<qint64>{} : std::vector<qint64>{longRow});
        if (!written) {
            writer.release();
            ASSERT_TRUE(container->waitForWrites(testsupport::kPatienceMs));
        }
    }
}

// Another program holds the store when the writer comes to write the entry: the writer tries
// again until it can, searches answer exactly meanwhile, and the saves around it go through once
// the lock is gone.
TEST_F(LongTextIndexTest, TheEntryWaitsOutAnotherProgramsLock)
{
    HeldWriter writer;
    auto container = open(writer.options());
    SubstringIndex& index = container->addSubstringIndex(sampleTitleIndex());
    ModelContext& context = container->mainContext();
    auto longOne = record(longTitle(QStringLiteral("zebra")));
    context.insert(longOne);
    writer.hold();
    context.save();
    ASSERT_TRUE(writer.isHeld());
    const qint64 longRow = longOne->persistentModelID().rowID;

    auto other = std::make_unique<testsupport::StoreLockHolder>(path());
    ASSERT_TRUE(other->isLocked());
    // Several tries of the writer's, each refused (each says so in the log).
    QLoggingCategory::setFilterRules(QStringLiteral("com.marbletab.app.ObjectStore.debug=true"));
    const auto quiet = qScopeGuard([] { QLoggingCategory::setFilterRules({}); });
    testsupport::LogCapture log("com.marbletab.app.ObjectStore");
    const auto refusals = [&] { return log.lines.filter(QStringLiteral("entry waits")).size(); };
    writer.release();
    for (int tries = 1; tries <= 3; ++tries) {
        ASSERT_TRUE(testsupport::waitUntil([&] { return refusals() >= tries; })) << "the writer's try " << tries << " never came";
        EXPECT_EQ(found(index, QStringLiteral("zebra")), std::vector<qint64>{longRow});
        EXPECT_EQ(ask(index, QStringLiteral("zebra")).unsearched, std::vector<qint64>{longRow});
    }
    context.insert(record(QStringLiteral("during the lock")));
    EXPECT_THROW(context.save(), StoreError);

    ASSERT_TRUE(other->release());
    ASSERT_TRUE(testsupport::waitUntil([&] { return ask(index, QStringLiteral("zebra")).unsearched.empty(); }));
    EXPECT_TRUE(ask(index, QStringLiteral("zebra")).rows.contains(longRow));
    ASSERT_NO_THROW(context.save());
    EXPECT_EQ(savedTitles(), (QList<QString>{QStringLiteral("during the lock"), longTitle(QStringLiteral("zebra"))}));
}
