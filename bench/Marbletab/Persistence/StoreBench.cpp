// Store costs at history scale: opening a store of 100 000 items and loading the history (which
// must read no image bytes), and exporting and importing 10 000 items.

#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Persistence/ExportImportManager.h"
#include "Marbletab/Persistence/ImportMerge.h"
#include "Marbletab/Persistence/ModelContainerProvider.h"
#include "Marbletab/Persistence/PersistenceSaveRecovery.h"
#include "Marbletab/Persistence/SnippetManager.h"
#include "Marbletab/Persistence/StorageManager.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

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

} // namespace
