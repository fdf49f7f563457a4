// Capture costs: a poll tick that finds nothing new, one text capture into a large history (must
// not grow with it), and undoing a large delete.

#include "CaptureTestSupport.h"

#include "Marbletab/Persistence/HistorySearchIndex.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <map>

namespace {

platform::SubstringIndex& searchIndex(CaptureFixture& f)
{
    return *f.container->substringIndex(ClipboardItem::entity());
}

// What the index does once copying pauses (see SubstringIndex::mergeStep).
int mergeIndex(CaptureFixture& f)
{
    int steps = 1;
    while (searchIndex(f).mergeStep(64))
        ++steps;
    return steps;
}

// One fixture per history size, filled once per run.
CaptureFixture& fixtureWith(int rows)
{
    static std::map<int, std::unique_ptr<CaptureFixture>> made;
    auto& slot = made[rows];
    if (!slot) {
        slot = std::make_unique<CaptureFixture>();
        HistorySearchIndex::addTo(*slot->container);  // as the app's store has it: each save indexes
        auto& context = slot->container->mainContext();
        for (int i = 0; i < rows; ++i) {
            auto item = std::make_shared<ClipboardItem>(
                QUuid::createUuid(), QStringLiteral("history entry %1 with a few words in it").arg(i), ContentType::text,
                slot->now.addSecs(-i));
            context.insert(item);
            if (i % 5000 == 4999)
                context.save();
        }
        context.save();
        mergeIndex(*slot);
        ClipboardManager& manager = slot->make();
        manager.startMonitoring();
        // Measure the steady state: a large history is listed in slices on later turns of the
        // event loop, which must not be counted as capture work.
        while (!manager.isHistoryLoaded())
            QCoreApplication::processEvents();
    }
    return *slot;
}

void pollTickWithoutChange(benchmark::State& state)
{
    auto& f = fixtureWith(1'000);
    for (auto _ : state)
        f.manager->pollTick();
}
BENCHMARK(pollTickWithoutChange);

void captureOneKilobyteText(benchmark::State& state)
{
    auto& f = fixtureWith(static_cast<int>(state.range(0)));
    const QString filler(1000, QLatin1Char('x'));
    int n = 0;
    for (auto _ : state) {
        f.pasteboard.copyText(QStringLiteral("%1 %2").arg(n++).arg(filler).left(1024));
        f.manager->pollTick();
        QCoreApplication::processEvents(); // the queued insertion and its save
        // Copies come seconds apart: the index merges in the pause (timed by the next benchmark).
        state.PauseTiming();
        mergeIndex(f);
        state.ResumeTiming();
    }
    state.counters["history"] = static_cast<double>(f.manager->items().size());
}
BENCHMARK(captureOneKilobyteText)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// The search index's merging that saves leave for a pause in copying, per capture: after a
// capture, the merge steps that run before the next one (none most of the time).
void idleMergeAfterCapture(benchmark::State& state)
{
    auto& f = fixtureWith(static_cast<int>(state.range(0)));
    const QString filler(1000, QLatin1Char('y'));
    int n = 0;
    int steps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        f.pasteboard.copyText(QStringLiteral("%1 %2").arg(n++).arg(filler).left(1024));
        f.manager->pollTick();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        steps += mergeIndex(f);
    }
    state.counters["steps"] = double(steps) / double(state.iterations());
}
BENCHMARK(idleMergeAfterCapture)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void undoThousandItemDelete(benchmark::State& state)
{
    auto& f = fixtureWith(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        const auto& items = f.manager->items();
        std::vector<ClipboardManager::ItemPtr> victims(items.begin(), items.begin() + 1'000);
        f.manager->deleteItems(victims);
        state.ResumeTiming();
        benchmark::DoNotOptimize(f.manager->undoLastDelete());
    }
}
BENCHMARK(undoThousandItemDelete)->Arg(10'000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
