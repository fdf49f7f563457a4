// Capture costs: a poll tick that finds nothing new, one text capture into a large history (must
// not grow with it), and undoing a large delete.

#include "CaptureTestSupport.h"

#include "Marbletab/Services/HistorySearchIndex.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <map>

namespace {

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
        slot->make().startMonitoring();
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
    }
    state.counters["history"] = static_cast<double>(f.manager->items().size());
}
BENCHMARK(captureOneKilobyteText)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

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
