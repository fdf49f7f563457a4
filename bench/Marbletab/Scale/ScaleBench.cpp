// History scale: launch time and memory with 1 000 and 100 000 items (standard and heavy
// corpus, each launch in a fresh process). The search keystroke is measured by the view model's
// benchmark. Corpora are made once and kept in $TOVAN_BENCH_CORPUS (default: bench-corpus in the
// working folder); making the heavy one takes several minutes.

#include "HistoryCorpus.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <benchmark/benchmark.h>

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

} // namespace
