// The recovering save path: failed saves kept in memory, retries journalled, leftovers removed
// without ever touching rows stored before the failure; the save-failure alert.

#include "TempAppStore.h"

#include "Marbletab/Persistence/PersistenceRetryIdentifiable.h"
#include "Marbletab/Persistence/PersistenceSaveRecovery.h"
#include "Marbletab/Persistence/RecoveryJournalEntry.h"
#include "Platform/ObjectStore/StoreEngine.h"
#include "support/LogCapture.h"
#include "support/StoreLockHolder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QSemaphore>
#include <QTimer>

#include <gtest/gtest.h>

#include <sqlite3.h>

using namespace platform;

namespace {

// Throws if the bytes do not decode, so a damaged row fails the test and is not mistaken for an
// empty list.
QList<RecoveryJournalEntry> entriesOf(const PersistenceRecoveryJournal& row)
{
    return RecoveryJournalEntry::decode(row.entries()).valueOrThrow();
}

// Handling one event can queue another, hence several rounds. It does not wait for timers that are
// not yet due; use processEventsUntil for those.
void drainEvents()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Asks the condition once more at the end, so work finished in the last round counts even if the
// time ran out during it.
bool processEventsUntil(const std::function<bool()>& done, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return done();
}

} // namespace

TEST(SaveRecovery, HealthySaveWritesOnceAndNothingWhenUnchanged)
{
    TempStore store;
    auto container = store.open();
    ModelContext& context = container->mainContext();
    int writes = 0;
    // The first argument performs the write, and the tests that pass an empty one get an ordinary
    // save. The second is called to report a failure; here it does nothing, which keeps the real
    // alert from opening.
    PersistenceSaveRecovery recovery([&](ModelContext& c) { ++writes; c.save(); }, [](ModelContext&) {});

    recovery.saveOrThrow(context);
    // A context without changes never reaches the write function.
    EXPECT_EQ(writes, 0);

    context.insert(makeItem(QStringLiteral("a")));
    recovery.saveOrThrow(context);
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(savedRows<ClipboardItem>(context).size(), 1u);
    EXPECT_TRUE(savedRows<PersistenceRecoveryJournal>(context).empty());
    EXPECT_FALSE(recovery.isFailing(context));
}

TEST(SaveRecovery, FailedSaveIsKeptAndTheRetryJournalsTokensThenCleansUp)
{
    TempStore store;
    // The store refuses this many writes and then works again, so the first save fails and the
    // retry succeeds.
    auto container = store.open({.failNextWrites = 1});
    ModelContext& context = container->mainContext();

    // Seen inside the retry's first write: the journal row is stored with the items.
    std::vector<QList<RecoveryJournalEntry>> journalAtWrite;
    int writes = 0;
    PersistenceSaveRecovery recovery(
        [&](ModelContext& c) {
            // Counted before the save, so attempts that throw are included. The journal is read
            // after the save, so a failed attempt adds nothing to journalAtWrite.
            ++writes;
            c.save();
            for (const auto& row : savedRows<PersistenceRecoveryJournal>(c))
                journalAtWrite.push_back(entriesOf(*row));
        },
        [](ModelContext&) {});

    auto first = makeItem(QStringLiteral("one"));
    auto second = makeItem(QStringLiteral("two"));
    context.insert(first);
    context.insert(second);
    EXPECT_THROW(recovery.saveOrThrow(context), StoreError);
    EXPECT_TRUE(recovery.isFailing(context));
    EXPECT_EQ(recovery.pendingInsertionCount(context), 2u);
    // The first failure only notes what was being inserted. An episode starts with the first
    // retry.
    EXPECT_FALSE(recovery.episode(context));
    EXPECT_TRUE(context.hasChanges());  // the work stays in memory

    recovery.saveOrThrow(context);
    // Three writes give one reading: the first attempt threw, the retry stored the journal row,
    // and the clean-up had already removed it by the time its own reading was made.
    ASSERT_EQ(journalAtWrite.size(), 1u);
    const QList<RecoveryJournalEntry>& entries = journalAtWrite.front();
    ASSERT_EQ(entries.size(), 2);
    for (const auto& item : {first, second}) {
        const auto entry = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.id == item->id(); });
        ASSERT_NE(entry, entries.end());
        EXPECT_EQ(entry->type, QStringLiteral("ClipboardItem"));
        // The same token is on the stored item and in the journal, which ties that row to this
        // episode and not merely to its id.
        EXPECT_EQ(entry->token, item->recoveryToken());
        EXPECT_TRUE(entry->token.has_value());
    }
    EXPECT_EQ(writes, 3);  // failed attempt, retry, clean-up
    EXPECT_TRUE(savedRows<PersistenceRecoveryJournal>(context).empty());
    EXPECT_EQ(savedRows<ClipboardItem>(context).size(), 2u);
    EXPECT_FALSE(recovery.isFailing(context));
    EXPECT_EQ(recovery.pendingInsertionCount(context), 0u);
    EXPECT_FALSE(recovery.episode(context));
}

TEST(SaveRecovery, RepeatedFailuresRaiseTheRevisionAndRestampTokens)
{
    TempStore store;
    // Three refused writes: the first attempt, then the retries with revisions 1 and 2. The fourth
    // call goes through.
    auto container = store.open({.failNextWrites = 3});
    ModelContext& context = container->mainContext();
    PersistenceSaveRecovery recovery({}, [](ModelContext&) {});

    auto item = makeItem(QStringLiteral("kept"));
    auto dropped = makeItem(QStringLiteral("deleted before the retry"));
    context.insert(item);
    context.insert(dropped);
    EXPECT_THROW(recovery.saveOrThrow(context), StoreError);
    // Deleted between the failure and the first retry, so the journal has to cope with an
    // insertion whose model is gone.
    context.remove(dropped);
    EXPECT_THROW(recovery.saveOrThrow(context), StoreError);
    // Taken after the first retry, which is the first time tokens are stamped. The next retry must
    // replace this one.
    const std::optional<QUuid> firstToken = item->recoveryToken();
    EXPECT_THROW(recovery.saveOrThrow(context), StoreError);
    ASSERT_TRUE(recovery.episode(context));
    EXPECT_EQ(recovery.episode(context)->second, 2);
    EXPECT_NE(item->recoveryToken(), firstToken);

    // The pending journal rows of revisions 1 and 2; the latest names the latest tokens.
    auto rows = context.fetch<PersistenceRecoveryJournal>();
    ASSERT_EQ(rows.size(), 2u);
    // The fetch asks for no order, so the newest row is found by its revision.
    const auto latest = rows[0]->revision() == 2 ? rows[0] : rows[1];
    const auto entries = entriesOf(*latest);
    for (const auto& entry : entries) {
        if (entry.id == item->id())
            EXPECT_EQ(entry.token, item->recoveryToken());
        else
            EXPECT_FALSE(entry.token.has_value()) << "a model deleted before the retry is journalled without a token";
    }

    recovery.saveOrThrow(context);
    // Success clears the rows of both revisions, not only the latest.
    EXPECT_TRUE(savedRows<PersistenceRecoveryJournal>(context).empty());
    const auto saved = savedRows<ClipboardItem>(context);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved.front()->id(), item->id());
}

TEST(SaveRecovery, FullDiskKeepsTheItemUntilSpaceReturns)
{
    TempStore store;
    auto container = store.open();
    ModelContext& context = container->mainContext();
    PersistenceSaveRecovery recovery({}, [](ModelContext&) {});
    context.insert(makeItem(QStringLiteral("small")));
    recovery.saveOrThrow(context);

    // Capping the store at its present size makes SQLite itself report a full disk, where
    // failNextWrites only refuses a set number of writes. Growth stays impossible until the cap is
    // raised.
    container->setMaxPageCount(container->pageCount());
    // Large enough that it cannot fit into the pages the store already has.
    auto big = makeItem(QString(200'000, QLatin1Char('x')));
    context.insert(big);
    EXPECT_THROW(recovery.saveOrThrow(context), StoreError);
    EXPECT_THROW(recovery.saveOrThrow(context), StoreError);  // still full: a second failed retry
    EXPECT_EQ(savedRows<ClipboardItem>(context).size(), 1u);

    container->setMaxPageCount(1'000'000);
    recovery.saveOrThrow(context);
    EXPECT_EQ(savedRows<ClipboardItem>(context).size(), 2u);
    EXPECT_EQ(big->content().size(), 200'000);
    EXPECT_TRUE(savedRows<PersistenceRecoveryJournal>(context).empty());
}

TEST(SaveRecovery, AStoreLockedByAnotherProgramKeepsTheWorkAndSavesOnceItIsFree)
{
    TempStore store;
    auto container = store.open();
    ModelContext& context = container->mainContext();
    int reported = 0;
    // Counts reports, so the test can tell a wait for a lock from a failure the user has to hear
    // about.
    PersistenceSaveRecovery recovery({}, [&](ModelContext&) { ++reported; });
    context.insert(makeItem(QStringLiteral("before")));
    ASSERT_TRUE(recovery.flush(context));

    testsupport::StoreLockHolder other(store.path);
    ASSERT_TRUE(other.isLocked());
    auto copied = makeItem(QStringLiteral("copied while locked"));
    context.insert(copied);
    // Unlike saveOrThrow, flush gives false when the save does not go through.
    EXPECT_FALSE(recovery.flush(context));
    EXPECT_TRUE(recovery.isWaitingForLock(context));
    EXPECT_EQ(reported, 0) << "a lock another program holds is no save failure to alert about";
    context.insert(makeItem(QStringLiteral("and another")));
    EXPECT_FALSE(recovery.flush(context));
    // An ordinary fetch includes unsaved inserts, so it sees all three items, while savedRows sees
    // only the one stored before the lock.
    EXPECT_EQ(context.fetch<ClipboardItem>().size(), 3u) << "the work stays in memory";
    EXPECT_EQ(savedRows<ClipboardItem>(context).size(), 1u);

    other.release();
    // Nothing here calls flush again. The recovery's own retry has to run from the event loop, and
    // 20 seconds is only the upper limit for it.
    ASSERT_TRUE(processEventsUntil([&] { return !recovery.isFailing(context); }, 20000)) << "saved again by itself";
    EXPECT_EQ(savedRows<ClipboardItem>(context).size(), 3u);
    EXPECT_FALSE(recovery.isWaitingForLock(context));
    EXPECT_EQ(reported, 0);

    // A real failure after the lock is still reported once.
    container->setFailNextWrites(2);
    context.insert(makeItem(QStringLiteral("fails")));
    EXPECT_FALSE(recovery.flush(context));
    EXPECT_FALSE(recovery.flush(context));
    EXPECT_EQ(reported, 1);
}

// The store's own writer (copying the log into the store file, writing a long text's index entry)
// holds the write lock a moment too: a save that meets it waits the same way, and the log says
// whose lock it met, so that a report of a wait does not blame another program.
TEST(SaveRecovery, ALockHeldByTheStoresOwnWriterIsToldApartFromAnotherProgramsLock)
{
    TempStore store;
    auto container = store.open();
    ModelContext& context = container->mainContext();
    PersistenceSaveRecovery recovery;
    testsupport::LogCapture log("com.marbletab.app.PersistenceRecovery");
    // Keeps only the lines about waiting for a lock, so other messages of this category do not
    // disturb the comparison.
    const auto lockedLines = [&] { return log.lines.filter(QStringLiteral("saving again shortly")); };

    // Both semaphores start at 0. The writer releases holding once it has the lock, and the test
    // releases done to let it commit.
    QSemaphore holding;
    QSemaphore done;
    container->engine().runOnWriter([&](sqlite3* db) {
        // IMMEDIATE takes the write lock at once. A plain BEGIN would wait for the first write and
        // leave nothing for the save to run into.
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        holding.release();
        done.acquire();
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    });
    // Without this wait the flush could run before the writer has its lock and simply succeed.
    holding.acquire();
    context.insert(makeItem(QStringLiteral("saved while the writer writes")));
    EXPECT_FALSE(recovery.flush(context));
    done.release();
    ASSERT_TRUE(processEventsUntil([&] { return !recovery.isFailing(context); }, 20000)) << "saved again by itself";
    // Exactly one line for the whole wait, however many attempts it took.
    EXPECT_EQ(lockedLines(), QStringList{"The store is busy with Tovan's own writer; saving again shortly"});

    // The same steps with a lock taken from outside the container. The earlier line stays in the
    // capture, so the list below has to hold both in order.
    testsupport::StoreLockHolder other(store.path);
    ASSERT_TRUE(other.isLocked());
    context.insert(makeItem(QStringLiteral("saved while another program writes")));
    EXPECT_FALSE(recovery.flush(context));
    other.release();
    ASSERT_TRUE(processEventsUntil([&] { return !recovery.isFailing(context); }, 20000));
    EXPECT_EQ(lockedLines(), (QStringList{"The store is busy with Tovan's own writer; saving again shortly",
                                          "The store is locked by another program; saving again shortly"}));
    EXPECT_EQ(savedRows<ClipboardItem>(context).size(), 2u);
}

// An imported item may carry the id of an item the user already has. The retry's clean-up must
// keep that older row: it carries no token of the episode.
TEST(SaveRecovery, RetryCleanUpNeverDeletesARowStoredBeforeTheFailure)
{
    TempStore store;
    auto container = store.open();
    ModelContext& context = container->mainContext();
    PersistenceSaveRecovery recovery({}, [](ModelContext&) {});
    const QUuid shared = QUuid::createUuid();
    context.insert(makeItem(QStringLiteral("the user's own"), shared));
    recovery.saveOrThrow(context);

    // Set only after the user's own item is stored, so that the failure falls on its twin.
    container->setFailNextWrites(1);
    context.insert(makeItem(QStringLiteral("imported twin"), shared));
    EXPECT_THROW(recovery.saveOrThrow(context), StoreError);
    recovery.saveOrThrow(context);

    // Compared by content, because the two rows share one id. They are sorted since the fetch asks
    // for no order.
    QStringList contents;
    for (const auto& row : savedRows<ClipboardItem>(context))
        contents << row->content();
    contents.sort();
    EXPECT_EQ(contents, (QStringList{QStringLiteral("imported twin"), QStringLiteral("the user's own")}));
}

TEST(SaveRecovery, RemoveRetryCopiesDeletesOnlyTheEpisodesOwnCopies)
{
    TempStore store;
    auto container = store.open();
    ModelContext& context = container->mainContext();
    const QUuid id = QUuid::createUuid();
    const QUuid other = QUuid::createUuid();
    const QUuid episodeToken = QUuid::createUuid();
    const QUuid foreignToken = QUuid::createUuid();
    // Of the rows set up here only copy may go: it is stored, shares the id, carries the episode's
    // token and is not the row to keep. Each of the others misses at least one of these
    // conditions.
    auto kept = makeItem(QStringLiteral("kept"), id);
    auto copy = makeItem(QStringLiteral("episode copy"), id);
    copy->setRecoveryToken(episodeToken);
    auto untokened = makeItem(QStringLiteral("stored before"), id);
    auto foreign = makeItem(QStringLiteral("another episode"), id);
    foreign->setRecoveryToken(foreignToken);
    auto otherID = makeItem(QStringLiteral("other id"), other);
    otherID->setRecoveryToken(episodeToken);
    for (const auto& item : {kept, copy, untokened, foreign, otherID})
        context.insert(item);
    context.save();
    // Inserted after the save. It matches both id and token, and must stay because it has not been
    // stored yet.
    auto unsaved = makeItem(QStringLiteral("unsaved"), id);
    unsaved->setRecoveryToken(episodeToken);
    context.insert(unsaved);

    PersistenceRetryIdentifiable::removeRetryCopies<ClipboardItem>(context, {}, {episodeToken});
    EXPECT_FALSE(copy->isDeleted()) << "an empty map deletes nothing";

    // The map names, for each id, the rows that survive. An id missing from it is left alone,
    // which is why otherID stays despite its matching token.
    PersistenceRetryIdentifiable::removeRetryCopies<ClipboardItem>(context, {{id, {kept->persistentModelID()}}},
                                                                  {episodeToken});
    EXPECT_FALSE(kept->isDeleted());
    EXPECT_TRUE(copy->isDeleted());
    EXPECT_FALSE(untokened->isDeleted());
    EXPECT_FALSE(foreign->isDeleted());
    EXPECT_FALSE(otherID->isDeleted());
    EXPECT_FALSE(unsaved->isDeleted());
}

TEST(SaveRecovery, ContextWithoutJournalEntityRetriesWithoutJournal)
{
    QTemporaryDir dir;
    // A schema with nothing but the item type, so there is no entity in which a journal row could
    // be stored.
    ModelContainer container(Schema::of<ClipboardItem>({1, 0, 0}), dir.filePath(QStringLiteral("s.store")),
                             {.failNextWrites = 1});
    ModelContext& context = container.mainContext();
    PersistenceSaveRecovery recovery({}, [](ModelContext&) {});
    context.insert(makeItem(QStringLiteral("x")));
    EXPECT_THROW(recovery.saveOrThrow(context), StoreError);
    recovery.saveOrThrow(context);
    // Without a journal there is no episode to follow, but the retry still saves the item.
    EXPECT_FALSE(recovery.episode(context));
    EXPECT_EQ(context.fetchCount<ClipboardItem>(), 1);
}

TEST(SaveRecovery, AlertIsShownOnceAtATimeAndLoopsWhileRetryFails)
{
    TempStore store;
    // One refusal is used up by saveOrThrow below and the other by Retry in the first alert, so
    // the alert has to come back once.
    auto container = store.open({.failNextWrites = 2});
    ModelContext& context = container->mainContext();
    ModelContext second(*container);
    PersistenceSaveRecovery recovery;
    std::vector<bool> answers{true, false};  // Retry (fails again), then Keep Working
    int shown = 0;
    // Stands in for the message box: true means Retry and false means Keep Working, taken from
    // answers in turn.
    recovery.presentAlert = [&](std::function<void()>&) {
        // A report for another context while this alert is up is dropped.
        recovery.reportFailure(second);
        drainEvents();
        EXPECT_FALSE(recovery.isScheduled(second));
        return answers[static_cast<size_t>(shown++)];
    };

    context.insert(makeItem(QStringLiteral("x")));
    // The context has to be failing first, since a report for one that has recovered shows no
    // alert.
    EXPECT_THROW(recovery.saveOrThrow(context), StoreError);
    recovery.reportFailure(context);
    // A second report before the events run must not add an alert of its own. Reporting only
    // schedules; the alert opens in drainEvents.
    recovery.reportFailure(context);
    EXPECT_TRUE(recovery.isScheduled(context));
    drainEvents();
    EXPECT_EQ(shown, 2);
    EXPECT_FALSE(recovery.isPresenting());
    EXPECT_FALSE(recovery.isScheduled(context));
    // Keep Working closes the alert without saving, so the context still counts as failing.
    EXPECT_TRUE(recovery.isFailing(context));

    // A report whose context recovered before the alert runs shows nothing.
    recovery.reportFailure(context);
    // Both refusals are used up, so this save succeeds while the report is still waiting, and
    // shown stays at 2.
    recovery.saveOrThrow(context);
    drainEvents();
    EXPECT_EQ(shown, 2);
    EXPECT_FALSE(recovery.isScheduled(context));
}

TEST(SaveRecovery, AlertClosesOnceTheChangesWereSavedWhileItWasUp)
{
    TempStore store;
    auto container = store.open({.failNextWrites = 1});
    ModelContext& context = container->mainContext();
    PersistenceSaveRecovery recovery;  // the live alert
    context.insert(makeItem(QStringLiteral("x")));
    EXPECT_THROW(recovery.saveOrThrow(context), StoreError);
    recovery.reportFailure(context);

    // While the alert waits, a later change saves everything, as the next capture would.
    bool savedMeanwhile = false;
    bool stayedUp = false;
    // The open alert runs an event loop of its own, which still delivers timers. That is how the
    // test can act while drainEvents is blocked.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        // The first tick that finds the box saves and returns, which gives the alert one interval
        // to close. If a later tick still finds it, the alert has stayed up too long.
        if (!savedMeanwhile) {
            context.insert(makeItem(QStringLiteral("y")));
            recovery.saveOrThrow(context);
            savedMeanwhile = true;
            return;
        }
        // Still asking about work that is already on disk: answer it so the test ends.
        stayedUp = true;
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == QStringLiteral("Keep Working"))
                button->click();
        }
    });
    // Has to start before drainEvents, which does not return while the alert is open.
    poll.start(10);
    drainEvents();  // runs the alert; returns once it has closed
    poll.stop();

    // Proves that the alert really appeared. Without this check, stayedUp would also be false if
    // no box had ever opened.
    EXPECT_TRUE(savedMeanwhile);
    EXPECT_FALSE(stayedUp);
    EXPECT_FALSE(recovery.isPresenting());
    EXPECT_FALSE(recovery.isScheduled(context));
    EXPECT_FALSE(recovery.isFailing(context));
    // The save made during the alert stored the new item together with the one that had failed
    // earlier.
    EXPECT_EQ(savedRows<ClipboardItem>(context).size(), 2u);
}
