// The import as the app runs it, against a real store file: the file read on a worker, the merge
// in slices on later turns of the event loop, Cancel, and another program's lock on the store.
#include "TempAppStore.h"

#include "Marbletab/Models/ModelConversion.h"
#include "Marbletab/Persistence/ExportImportManager.h"
#include "Marbletab/Persistence/ImportMerge.h"
#include "Marbletab/Persistence/PersistenceSaveRecovery.h"
#include "Marbletab/Persistence/SnippetManager.h"
#include "Marbletab/Persistence/StorageManager.h"
#include "Marbletab/Services/HistoryImport.h"
#include "support/StoreLockHolder.h"
#include "support/WaitUntil.h"

#include <QHash>
#include <QThreadPool>
#include <QTimer>

#include <thread>

#include <gtest/gtest.h>

using namespace platform;
using testsupport::waitUntil;
using Outcome = HistoryImport::Outcome;
using Phase = HistoryImport::Phase;

namespace {

struct World {
    TempStore store;
    std::unique_ptr<ModelContainer> container = store.open();
    int reports = 0;
    PersistenceSaveRecovery recovery{{}, [this](ModelContext&) { ++reports; }};
    StorageManager history{&container->mainContext(), &recovery};
    SnippetManager library{&container->mainContext(), &recovery};
    QTemporaryDir exports;
    ExportImportManager manager{exports.path(),
                                {.historyStore = [this]() -> StorageManager& { return history; },
                                 .libraryStore = [this]() -> SnippetManager& { return library; },
                                 .currentStatistics = {}}};
    int reloads = 0;

    // One record a slice unless told otherwise, so that every import has many slices.
    HistoryImport::Dependencies dependencies(std::chrono::milliseconds sliceBudget = std::chrono::milliseconds(0))
    {
        return {
            .readExport = [this](const QString& path) {
                auto result = manager.importClipboardHistory(path);
                return std::make_pair(std::move(result.value), result.error);
            },
            .runInBackground = [](std::function<void()> work) { QThreadPool::globalInstance()->start(std::move(work)); },
            .beginMerge = [this](ClipboardExport data) { return manager.beginMerge(std::move(data)); },
            .reloadHistory = [this] { ++reloads; },
            .sliceBudget = sliceBudget,
            .saveRetryDelay = std::chrono::milliseconds(100),
        };
    }

    // An export file of `count` items named "<prefix> <n>".
    QString exportFile(int count, const QString& prefix = QStringLiteral("imported"))
    {
        ExportImportManager::Items items;
        for (int i = 0; i < count; ++i)
            items.push_back(makeItem(prefix + QLatin1Char(' ') + QString::number(i)));
        const auto written = manager.exportAs(ExportFormat::json, items, prefix);
        EXPECT_TRUE(written.ok()) << written.error.toStdString();
        return written.value.value_or(QString());
    }

    // Starts the import and waits for its end.
    Outcome importAndWait(HistoryImport& importer, const QString& path)
    {
        importer.start(path);
        EXPECT_TRUE(waitUntil([&] { return !importer.isRunning(); })) << "the import did not end";
        return importer.takeOutcome().value_or(Outcome{.kind = Outcome::Kind::failed, .error = QStringLiteral("none")});
    }

    // Saved rows by id: how many rows each id has.
    QHash<QUuid, int> rowsPerID()
    {
        QHash<QUuid, int> rows;
        for (const auto& row : savedRows<ClipboardItem>(container->mainContext()))
            ++rows[row->id()];
        return rows;
    }
};

bool eachOnce(const QHash<QUuid, int>& rows)
{
    return std::all_of(rows.begin(), rows.end(), [](int count) { return count == 1; });
}

} // namespace

// Between two slices the event loop runs: a queued call made after the first slice runs before
// the import ends, and a timer keeps firing throughout.
TEST(HistoryImport, SlicesLeaveTheEventLoopFreeBetweenThem)
{
    World world;
    HistoryImport importer(world.dependencies());
    const QString file = world.exportFile(20);
    std::optional<qsizetype> processedWhenQueuedCallRan;
    bool queued = false;
    int ticks = 0;
    int ticksWhileImporting = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(0);
    QObject::connect(&importer, &HistoryImport::progressChanged, [&] {
        const HistoryImport::Progress& progress = importer.progress();
        if (progress.phase != Phase::importing)
            return;
        if (progress.processedRecords == 0) {
            ticks = 0;
        } else if (!queued) {
            queued = true;
            QMetaObject::invokeMethod(
                &importer, [&] { processedWhenQueuedCallRan = importer.progress().processedRecords; }, Qt::QueuedConnection);
        }
        ticksWhileImporting = ticks;
    });

    const Outcome outcome = world.importAndWait(importer, file);
    EXPECT_EQ(outcome.imported, 20);
    ASSERT_TRUE(processedWhenQueuedCallRan);
    EXPECT_LT(*processedWhenQueuedCallRan, 20) << "the queued call waited for the whole import";
    EXPECT_GT(ticksWhileImporting, 0) << "no timer fired between slices";
}

// Cancel stops after the slice that ran: what came in stays, and importing the file again adds
// only the rest, each item once.
TEST(HistoryImport, CancelKeepsWhatCameInAndAnotherImportAddsOnlyTheRest)
{
    World world;
    HistoryImport importer(world.dependencies());
    const QString file = world.exportFile(40);
    QObject::connect(&importer, &HistoryImport::progressChanged, [&] {
        if (importer.progress().phase == Phase::importing && importer.progress().processedRecords >= 10)
            importer.cancel();
    });
    const Outcome cancelled = world.importAndWait(importer, file);
    EXPECT_EQ(cancelled.kind, Outcome::Kind::cancelled);
    EXPECT_TRUE(cancelled.saved);
    EXPECT_EQ(cancelled.imported, 10);
    EXPECT_EQ(world.rowsPerID().size(), 10);
    EXPECT_TRUE(waitUntil([&] { return world.reloads == 1; }));

    QObject::disconnect(&importer, &HistoryImport::progressChanged, nullptr, nullptr);
    const Outcome rest = world.importAndWait(importer, file);
    EXPECT_EQ(rest, (Outcome{.kind = Outcome::Kind::finished, .imported = 30, .skipped = 10}));
    const QHash<QUuid, int> rows = world.rowsPerID();
    EXPECT_EQ(rows.size(), 40);
    EXPECT_TRUE(eachOnce(rows));
}

// The turn in which the import ends holds only its last slice: the merge's records (the decoded
// file, most of its memory) go to a worker, which frees them, and the history is listed again in
// a later turn.
TEST(HistoryImport, TheTurnThatEndsTheImportLeavesFreeingAndReloadingToOthers)
{
    World world;
    HistoryImport::Dependencies dependencies = world.dependencies();
    QList<ClipboardItemDTO> records; // shares the merge's list of records while that holds it
    std::vector<std::function<void()>> heldWork;
    dependencies.beginMerge = [&, begin = dependencies.beginMerge](ClipboardExport data) {
        records = data.items();
        return begin(std::move(data));
    };
    dependencies.runInBackground = [&, run = dependencies.runInBackground](std::function<void()> work) {
        if (records.isEmpty())
            run(std::move(work)); // the file's read
        else
            heldWork.push_back(std::move(work));
    };
    HistoryImport importer(dependencies);
    std::optional<int> reloadsWhenEnded;
    QObject::connect(&importer, &HistoryImport::finished, [&] { reloadsWhenEnded = world.reloads; });
    const Outcome outcome = world.importAndWait(importer, world.exportFile(20));
    EXPECT_EQ(outcome.imported, 20);
    ASSERT_EQ(records.size(), 20);
    EXPECT_FALSE(records.isDetached()) << "the records were freed on the main thread";
    EXPECT_EQ(reloadsWhenEnded, 0) << "the history was listed again in the turn the import ended";
    EXPECT_TRUE(waitUntil([&] { return world.reloads == 1; }));

    std::thread worker([&] {
        for (const auto& work : heldWork)
            work();
    });
    worker.join();
    EXPECT_TRUE(records.isDetached()) << "the work handed to the worker kept the records";
}

// Cancel while the file is read: the import ends once the read does, with nothing merged.
TEST(HistoryImport, CancelWhileReadingEndsWithNothingMerged)
{
    World world;
    std::function<void()> heldRead;
    HistoryImport::Dependencies dependencies = world.dependencies();
    dependencies.runInBackground = [&](std::function<void()> work) { heldRead = std::move(work); };
    HistoryImport importer(dependencies);
    importer.start(world.exportFile(5));
    importer.cancel();
    EXPECT_TRUE(importer.progress().cancelling);
    importer.start(world.exportFile(3, QStringLiteral("other"))); // one import at a time
    ASSERT_TRUE(heldRead);
    heldRead();
    ASSERT_TRUE(waitUntil([&] { return !importer.isRunning(); }));
    EXPECT_EQ(importer.takeOutcome(), (Outcome{.kind = Outcome::Kind::cancelled}));
    EXPECT_EQ(world.rowsPerID().size(), 0);
    EXPECT_EQ(world.reloads, 0);
}

// Another program holds the store's write lock for a second in the middle of the import: the import
// waits for it without a report, then every item is in the store once.
TEST(HistoryImport, AStoreLockedByAnotherProgramHoldsTheImportBackAndLosesNothing)
{
    World world;
    HistoryImport importer(world.dependencies());
    const QString file = world.exportFile(60);
    std::unique_ptr<testsupport::StoreLockHolder> lock;
    bool waited = false;
    QObject::connect(&importer, &HistoryImport::progressChanged, [&] {
        const HistoryImport::Progress& progress = importer.progress();
        waited = waited || progress.phase == Phase::waitingToSave;
        if (!lock && progress.phase == Phase::importing && progress.processedRecords >= 20) {
            lock = std::make_unique<testsupport::StoreLockHolder>(world.store.path);
            ASSERT_TRUE(lock->isLocked());
            QTimer::singleShot(1000, [&] { lock->release(); });
        }
    });

    const Outcome outcome = world.importAndWait(importer, file);
    EXPECT_TRUE(waited) << "the import went on while the store was locked";
    EXPECT_EQ(outcome, (Outcome{.kind = Outcome::Kind::finished, .imported = 60}));
    EXPECT_EQ(world.reports, 0) << "a short lock is no failure to report";
    const QHash<QUuid, int> rows = world.rowsPerID();
    EXPECT_EQ(rows.size(), 60);
    EXPECT_TRUE(eachOnce(rows));
}
