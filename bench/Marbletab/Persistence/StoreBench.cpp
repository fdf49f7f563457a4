// Store costs at history scale: opening a store of 100 000 items and loading the history (which
// must read no image bytes), exporting and importing 10 000 items, and the main thread's turns at
// the end of a 100 000-item import.

#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Persistence/ExportImportManager.h"
#include "Marbletab/Persistence/ImportMerge.h"
#include "Marbletab/Persistence/ModelContainerProvider.h"
#include "Marbletab/Persistence/PersistenceSaveRecovery.h"
#include "Marbletab/Persistence/SnippetManager.h"
#include "Marbletab/Persistence/StorageManager.h"
#include "Marbletab/Services/HistoryImport.h"
#include "Marbletab/Services/HistoryList.h"
#include "Marbletab/Services/HistoryLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <functional>

#include <benchmark/benchmark.h>

using namespace platform;

namespace {

std::shared_ptr<ClipboardItem> sampleItem(int n)
{
    auto item = std::make_shared<ClipboardItem>(
        QUuid::createUuid(), QStringLiteral("History entry number %1 with some ordinary text to list").arg(n),
        n % 10 == 0 ? ContentType::image : ContentType::text,
        QDateTime::currentDateTimeUtc().addSecs(-n));
    item->setTags({QStringLiteral("tag%1").arg(n % 7)});
    item->setIsPinned(n % 50 == 0);
    if (n % 10 == 0)
        item->setImageData(QByteArray(4096, static_cast<char>(n)));
    return item;
}

void fill(ModelContext& context, int count)
{
    for (int n = 0; n < count; ++n) {
        context.insert(sampleItem(n));
        if (n % 5000 == 4999)
            context.save();
    }
    context.save();
}

QTemporaryDir& scratch()
{
    static QTemporaryDir dir;
    return dir;
}

const QString& bigStore()
{
    static const QString path = [] {
        const QString file = scratch().filePath(QStringLiteral("big.store"));
        ModelContainer container(ModelContainerProvider::schema(), file);
        fill(container.mainContext(), 100'000);
        return file;
    }();
    return path;
}

void BM_OpenStoreAndLoadHistory(benchmark::State& state)
{
    const QString path = bigStore();
    quint64 blobReads = 0;
    size_t loaded = 0;
    for (auto _ : state) {
        auto container = ModelContainerProvider::openStore(path, {});
        PersistenceSaveRecovery recovery({}, [](ModelContext&) {});
        StorageManager history(&container->mainContext(), &recovery);
        const auto items = history.loadItems().value();
        loaded = items.size();
        blobReads = container->externalReadCount();
        benchmark::DoNotOptimize(items.data());
    }
    state.counters["items"] = static_cast<double>(loaded);
    state.counters["imageReads"] = static_cast<double>(blobReads);
}
BENCHMARK(BM_OpenStoreAndLoadHistory)->Unit(benchmark::kMillisecond)->Iterations(3);

struct TenThousand {
    QTemporaryDir dir;
    std::unique_ptr<ModelContainer> container =
        std::make_unique<ModelContainer>(ModelContainerProvider::schema(), dir.filePath(QStringLiteral("s.store")));
    PersistenceSaveRecovery recovery{{}, [](ModelContext&) {}};
    StorageManager history{&container->mainContext(), &recovery};
    SnippetManager library{&container->mainContext(), &recovery};
    ExportImportManager manager{dir.path(), {.historyStore = [this]() -> StorageManager& { return history; },
                                             .libraryStore = [this]() -> SnippetManager& { return library; },
                                             .currentStatistics = {}}};
    explicit TenThousand(int count = 10'000)
    {
        container->mainContext().setAutosaveEnabled(false);
        if (count > 0)
            fill(container->mainContext(), count);
    }
};

void BM_Export10k(benchmark::State& state)
{
    static TenThousand data;
    const auto format = allExportFormats[static_cast<size_t>(state.range(0))];
    const auto items = data.history.loadItems().value();
    for (auto _ : state) {
        const auto written = data.manager.exportAs(format, items, QStringLiteral("bench"));
        if (!written.ok())
            state.SkipWithError(written.error.toStdString().c_str());
    }
    state.SetLabel(toString(format).toStdString());
}
BENCHMARK(BM_Export10k)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Import10k(benchmark::State& state)
{
    static TenThousand data;
    const auto written = data.manager.exportAs(ExportFormat::json, data.history.loadItems().value(), QStringLiteral("import"));
    double longestSliceMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TenThousand target(0);
        state.ResumeTiming();
        auto imported = target.manager.importClipboardHistory(*written.value);
        if (!imported.ok()) {
            state.SkipWithError("import failed");
            break;
        }
        // As the app runs it: slices of 25 ms on the main thread, each saved once.
        const auto merge = target.manager.beginMerge(std::move(*imported.value));
        while (!merge->isFinished() && merge->isSaved()) {
            QElapsedTimer slice;
            slice.start();
            merge->runSlice(std::chrono::milliseconds(25));
            longestSliceMs = std::max(longestSliceMs, slice.nsecsElapsed() / 1e6);
        }
        if (!merge->isFinished())
            state.SkipWithError("import not saved");
    }
    state.counters["longest slice ms"] = longestSliceMs;
}
BENCHMARK(BM_Import10k)->Unit(benchmark::kMillisecond)->Iterations(1);

// The main thread's turns while the event loop runs: a 1 ms timer ticks on it, and a turn is the
// time between two ticks.
class Turns {
public:
    Turns()
    {
        clock_.start();
        ticker_.setInterval(1);
        QObject::connect(&ticker_, &QTimer::timeout, [this] { ticks_.push_back(now()); });
        ticker_.start();
        ticks_.push_back(now());
    }
    // Microseconds since the start.
    qint64 now() const { return clock_.nsecsElapsed() / 1000; }
    // Runs the loop until `done` holds; false when it did not within `timeoutMs`.
    bool runUntil(const std::function<bool()>& done, qint64 timeoutMs)
    {
        while (!done()) {
            if (now() > timeoutMs * 1000)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        }
        ticks_.push_back(now());
        return true;
    }
    // The turn holding the moment `at`, in milliseconds.
    double around(qint64 at) const
    {
        const auto next = std::upper_bound(ticks_.begin(), ticks_.end(), at);
        if (next == ticks_.begin() || next == ticks_.end())
            return -1;
        return double(*next - *(next - 1)) / 1e3;
    }
    // The longest turn ending after the moment `from`, in milliseconds.
    double longest(qint64 from = 0) const
    {
        qint64 longest = 0;
        for (size_t i = 1; i < ticks_.size(); ++i)
            if (ticks_[i] > from)
                longest = std::max(longest, ticks_[i] - ticks_[i - 1]);
        return double(longest) / 1e3;
    }

private:
    QElapsedTimer clock_;
    QTimer ticker_;
    std::vector<qint64> ticks_;
};

// A 100 000-item export file (every tenth item an image of 4 KB), written once.
const QString& importFile()
{
    static const QString path = [] {
        ModelContainer container(ModelContainerProvider::schema(), bigStore());
        PersistenceSaveRecovery recovery({}, [](ModelContext&) {});
        StorageManager history(&container.mainContext(), &recovery);
        static TenThousand exporter(0);
        const auto written = exporter.manager.exportAs(ExportFormat::json, history.loadItems().value(), QStringLiteral("end"));
        return written.value.value_or(QString());
    }();
    return path;
}

// The end of a 100 000-item import as the app runs it: the file read on a worker, slices of 25 ms
// on the main thread into a store with the history's search index, then the history listed again a
// slice per turn. Reported: the turn in which the import ends, the turn in which the history is
// first listed again (the same one when the reload follows at once), the longest turn from the
// start to the history listed whole and the longest from the import's end on, all in
// milliseconds. The time is the whole import's.
void BM_ImportEnd(benchmark::State& state)
{
    const QString file = importFile();
    if (file.isEmpty()) {
        state.SkipWithError("no export file");
        return;
    }
    for (auto _ : state) {
        QTemporaryDir dir;
        auto container = ModelContainerProvider::openStore(dir.filePath(QStringLiteral("s.store")), {});
        PersistenceSaveRecovery recovery({}, [](ModelContext&) {});
        StorageManager history(&container->mainContext(), &recovery);
        SnippetManager library(&container->mainContext(), &recovery);
        ExportImportManager manager(dir.path(), {.historyStore = [&]() -> StorageManager& { return history; },
                                                 .libraryStore = [&]() -> SnippetManager& { return library; },
                                                 .currentStatistics = {}});
        HistoryList list([](const QUuid&) {});
        HistoryLoader loader(history, list, [] { return false; });
        QThreadPool workers;
        Turns turns;
        qint64 endedAt = -1;
        qint64 reloadedAt = -1;
        bool loaded = false;
        QObject::connect(&loader, &HistoryLoader::loaded, [&] { loaded = true; });
        HistoryImport importer({
            .readExport = [&](const QString& path) {
                auto result = manager.importClipboardHistory(path);
                return std::make_pair(std::move(result.value), result.error);
            },
            .runInBackground = [&](std::function<void()> work) { workers.start(std::move(work)); },
            .beginMerge = [&](ClipboardExport data) { return manager.beginMerge(std::move(data)); },
            .reloadHistory = [&] {
                reloadedAt = turns.now();
                loader.loadInSlices();
            },
        });
        QObject::connect(&importer, &HistoryImport::finished, [&] { endedAt = turns.now(); });
        importer.start(file);
        if (!turns.runUntil([&] { return loaded; }, 600'000)) {
            state.SkipWithError("the import did not end");
            break;
        }
        workers.waitForDone();
        state.counters["end turn ms"] = turns.around(endedAt);
        state.counters["reload turn ms"] = turns.around(reloadedAt);
        state.counters["longest turn ms"] = turns.longest();
        state.counters["longest after end ms"] = turns.longest(endedAt);
        state.counters["items"] = double(list.items().size());
    }
}
BENCHMARK(BM_ImportEnd)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

} // namespace
