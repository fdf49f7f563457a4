// Store costs that the history depends on: saving one new item must not grow with the store, and
// listing the whole history must stay fast and must not read any image bytes.

#include "Marbletab/Models/ClipboardItem.h"
#include "Platform/ObjectStore/ObjectStore.h"
#include "Platform/ObjectStore/StoreEngine.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>

namespace {

using F = ClipboardItem::Fields;

std::shared_ptr<ClipboardItem> historyItem(int n)
{
    auto item = std::make_shared<ClipboardItem>();
    item->setContent(QStringLiteral("Copied text number %1 with some more words to be a typical clipboard entry, "
                                    "a sentence or two long, as people copy them all day.").arg(n));
    item->setTimestamp(QDateTime::fromSecsSinceEpoch(1'600'000'000 + n, Qt::UTC));
    item->setSourceApp(QStringLiteral("org.example.Editor"));
    if (n % 10 == 0) {
        item->setContentTypeRaw(QStringLiteral("image"));
        item->setImageData(QByteArray(40'000, char(n)));
    }
    if (n % 3 == 0)
        item->setHtmlData(QByteArray(2'000, 'h'));
    if (n % 7 == 0)
        item->setTags({QStringLiteral("work")});
    return item;
}

platform::Schema schema() { return platform::Schema::of<ClipboardItem>({1, 0, 0}); }

// One prepared store per size, built once per run.
QString storeWithRows(int rows)
{
    static QTemporaryDir dir;
    static std::map<int, QString> made;
    if (auto it = made.find(rows); it != made.end())
        return it->second;
    const QString path = dir.filePath(QStringLiteral("bench-%1.store").arg(rows));
    platform::ModelContainer container(schema(), path);
    auto& context = container.mainContext();
    context.setAutosaveEnabled(false);
    for (int i = 0; i < rows; ++i) {
        context.insert(historyItem(i));
        if (i % 5000 == 4999)
            context.save();
    }
    context.save();
    made[rows] = path;
    return path;
}

void insertAndSaveOne(benchmark::State& state)
{
    platform::ModelContainer container(schema(), storeWithRows(int(state.range(0))));
    auto& context = container.mainContext();
    context.setAutosaveEnabled(false);
    int n = 10'000'000;
    for (auto _ : state) {
        context.insert(historyItem(n++));
        context.save();
    }
}
BENCHMARK(insertAndSaveOne)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void fetchHistory(benchmark::State& state)
{
    const QString path = storeWithRows(int(state.range(0)));
    platform::ModelContainer container(schema(), path);
    auto& context = container.mainContext();
    context.setAutosaveEnabled(false);
    size_t rows = 0;
    std::vector<std::shared_ptr<ClipboardItem>> items;
    for (auto _ : state) {
        items = context.fetch<ClipboardItem>({.sortBy = {{F::timestamp, platform::SortOrder::reverse}}});
        rows = items.size();
        benchmark::DoNotOptimize(items.data());
        // Releasing the previous listing is not part of fetching.
        state.PauseTiming();
        items.clear();
        state.ResumeTiming();
    }
    state.counters["rows"] = double(rows);
    state.counters["byteFieldReads"] = double(container.externalReadCount());
}
BENCHMARK(fetchHistory)->Arg(100'000)->Unit(benchmark::kMillisecond);

// The history list's first paint: fetch, then read what a row shows. Fields are decoded on first
// read, so this is where that cost shows.
void fetchHistoryAndReadRows(benchmark::State& state)
{
    platform::ModelContainer container(schema(), storeWithRows(int(state.range(0))));
    auto& context = container.mainContext();
    context.setAutosaveEnabled(false);
    std::vector<std::shared_ptr<ClipboardItem>> items;
    for (auto _ : state) {
        items = context.fetch<ClipboardItem>({.sortBy = {{F::timestamp, platform::SortOrder::reverse}}});
        qsizetype characters = 0;
        for (const auto& item : items)
            characters += item->content().size() + item->contentTypeRaw().size() + (item->isPinned() ? 1 : 0)
                + (item->timestamp().isValid() ? 1 : 0);
        benchmark::DoNotOptimize(characters);
        state.PauseTiming();
        items.clear();
        state.ResumeTiming();
    }
    state.counters["byteFieldReads"] = double(container.externalReadCount());
}
BENCHMARK(fetchHistoryAndReadRows)->Arg(100'000)->Unit(benchmark::kMillisecond);

// The SQLite part of fetchHistory alone: the same query, rows stepped but not turned into models.
void fetchHistoryQueryOnly(benchmark::State& state)
{
    platform::ModelContainer container(schema(), storeWithRows(int(state.range(0))));
    platform::FetchRequest request;
    request.sortBy = {{F::timestamp.index, true}};
    for (auto _ : state) {
        size_t rows = 0;
        container.engine().selectRows(ClipboardItem::entity(), request, true, [&](qint64, const auto&) { ++rows; });
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(fetchHistoryQueryOnly)->Arg(100'000)->Unit(benchmark::kMillisecond);

// Packing rows into backing data, without models or identity map.
void fetchHistoryDecodeOnly(benchmark::State& state)
{
    platform::ModelContainer container(schema(), storeWithRows(int(state.range(0))));
    platform::FetchRequest request;
    request.sortBy = {{F::timestamp.index, true}};
    for (auto _ : state) {
        std::vector<platform::BackingData> rows;
        rows.reserve(size_t(state.range(0)) + 100);
        container.engine().selectRows(ClipboardItem::entity(), request, true, [&](qint64, const auto& load) {
            quint64 unloaded = 0;
            rows.push_back(load(unloaded));
        });
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(fetchHistoryDecodeOnly)->Arg(100'000)->Unit(benchmark::kMillisecond);

} // namespace
