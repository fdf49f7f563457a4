// History scale: launch time and memory with 1 000 and 100 000 items (standard and heavy
// corpus, each launch in a fresh process), and the search's per-keystroke cost over 100 000
// items. Corpora are made once and kept in $TOVAN_BENCH_CORPUS (default: bench-corpus in the
// working folder); making the heavy one takes several minutes.

#include "HistoryCorpus.h"

#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Persistence/ModelContainerProvider.h"
#include "Marbletab/Persistence/PersistenceSaveRecovery.h"
#include "Marbletab/Services/HistorySearchIndex.h"
#include "Marbletab/Services/StorageManager.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

namespace {

QString corpusFolder()
{
    const QString configured = qEnvironmentVariable("TOVAN_BENCH_CORPUS");
    return configured.isEmpty() ? QStringLiteral("bench-corpus") : configured;
}

QString corpus(HistoryCorpus::Kind kind, int items)
{
    return HistoryCorpus::cached(corpusFolder(), kind, items);
}

QJsonObject probe(const QString& store, bool bigCaptures)
{
    QProcess process;
    QStringList arguments{store};
    if (bigCaptures)
        arguments.append(QStringLiteral("--big-captures"));
    process.start(QStringLiteral(SCALE_PROBE), arguments);
    process.waitForFinished(-1);
    return QJsonDocument::fromJson(process.readAllStandardOutput().trimmed().split('\n').last()).object();
}

// Start to ready (store open, capture live, first slice of the history listed), start to the
// whole history loaded, and resident memory then.
void BM_Launch(benchmark::State& state)
{
    const auto kind = state.range(0) ? HistoryCorpus::Kind::heavy : HistoryCorpus::Kind::standard;
    const QString store = corpus(kind, int(state.range(1)));
    probe(store, false);  // warms the page cache, as a second launch would find it
    QJsonObject result;
    for (auto _ : state) {
        result = probe(store, false);
        state.SetIterationTime(result.value(QStringLiteral("ready_ms")).toDouble() / 1000.0);
    }
    state.counters["app_ms"] = result.value(QStringLiteral("app_ms")).toDouble();
    state.counters["ready_ms"] = result.value(QStringLiteral("ready_ms")).toDouble();
    state.counters["ready_cpu_ms"] = result.value(QStringLiteral("ready_cpu_ms")).toDouble();
    state.counters["loaded_ms"] = result.value(QStringLiteral("loaded_ms")).toDouble();
    state.counters["loaded_cpu_ms"] = result.value(QStringLiteral("loaded_cpu_ms")).toDouble();
    state.counters["rss_MB"] = result.value(QStringLiteral("rss_loaded_kb")).toDouble() / 1024.0;
    state.counters["items"] = result.value(QStringLiteral("items")).toDouble();
}
BENCHMARK(BM_Launch)
    ->ArgNames({"heavy", "items"})
    ->Args({0, 1'000})->Args({0, 100'000})->Args({1, 1'000})->Args({1, 100'000})
    ->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Ten 50 MB texts captured and saved: resident memory before and after.
void BM_TenLargeTextCaptures(benchmark::State& state)
{
    const QString store = corpus(HistoryCorpus::Kind::standard, int(state.range(0)));
    QJsonObject result;
    for (auto _ : state)
        result = probe(store, true);
    const double before = result.value(QStringLiteral("rss_loaded_kb")).toDouble() / 1024.0;
    const double after = result.value(QStringLiteral("rss_after_captures_kb")).toDouble() / 1024.0;
    state.counters["rss_before_MB"] = before;
    state.counters["rss_after_MB"] = after;
    state.counters["rss_growth_MB"] = after - before;
}
BENCHMARK(BM_TenLargeTextCaptures)->ArgName("items")->Arg(1'000)->Arg(100'000)->Iterations(1)->Unit(benchmark::kSecond);

// The search rule's text test, applied to one item by the history search.
bool ruleMatches(const ClipboardItem& item, const QString& needle)
{
    const auto has = [&](const QString& text) { return text.contains(needle, Qt::CaseInsensitive); };
    if (has(item.content()) || has(item.typeLabel()))
        return true;
    for (const QString& tag : item.tags())
        if (has(tag))
            return true;
    return has(item.sourceApp().value_or(QString())) || has(item.notes().value_or(QString()));
}

struct SearchFixture {
    std::unique_ptr<platform::ModelContainer> container;
    PersistenceSaveRecovery recovery;
    std::unique_ptr<StorageManager> storage;
    std::unique_ptr<HistorySearchIndex> index;
    std::vector<std::shared_ptr<ClipboardItem>> items;

    SearchFixture()
    {
        container = ModelContainerProvider::openStore(corpus(HistoryCorpus::Kind::standard, 100'000), QString());
        storage = std::make_unique<StorageManager>(&container->mainContext(), &recovery);
        index = std::make_unique<HistorySearchIndex>(*container);
        items = storage->loadItems().value();
        index->candidates(QStringLiteral("warm"));
    }
};

// One keystroke: the index's answer, then the text verdict for every item of the history (the
// index's for saved items, the rule's for items with unsaved changes). Needles are pieces of
// corpus words, in changing case; the counters give the spread over 60 needles (lookup_p95_ms:
// the index's answer alone). The first lookup, which reads the index's row keys, is left out.
void BM_SearchKeystroke(benchmark::State& state)
{
    static SearchFixture fixture;
    const int length = int(state.range(0));
    std::mt19937 random(length);
    QStringList needles;
    while (needles.size() < 60) {
        const QString word = HistoryCorpus::word(std::uniform_int_distribution<int>(0, 800)(random))
            + u' ' + HistoryCorpus::word(std::uniform_int_distribution<int>(0, 800)(random));
        if (word.size() < length)
            continue;
        const QString piece = word.mid(std::uniform_int_distribution<int>(0, int(word.size()) - length)(random), length);
        needles.append(needles.size() % 2 ? piece.toUpper() : piece);
    }
    std::vector<double> times;
    std::vector<double> lookups;
    qint64 matches = 0;
    for (auto _ : state) {
        for (const QString& needle : needles) {
            QElapsedTimer timer;
            timer.start();
            const std::optional<QSet<QUuid>> found = fixture.index->candidates(needle);
            lookups.push_back(double(timer.nsecsElapsed()) / 1e6);
            qint64 count = 0;
            for (const auto& item : fixture.items) {
                const bool match = found && !item->hasUnsavedChanges() ? found->contains(item->id()) : ruleMatches(*item, needle);
                count += match;
            }
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
            matches += count;
        }
    }
    std::sort(times.begin(), times.end());
    std::sort(lookups.begin(), lookups.end());
    state.counters["lookup_p95_ms"] = lookups[lookups.size() * 95 / 100];
    state.counters["p50_ms"] = times[times.size() / 2];
    state.counters["p95_ms"] = times[times.size() * 95 / 100];
    state.counters["max_ms"] = times.back();
    state.counters["matches_per_needle"] = double(matches) / double(times.size());
}
BENCHMARK(BM_SearchKeystroke)->ArgName("chars")->Arg(1)->Arg(2)->Arg(3)->Arg(8)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
