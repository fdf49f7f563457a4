// Capture costs: a poll tick that finds nothing new, one text capture into a large history (must
// not grow with it), the main thread's pause while a long text is captured, and undoing a large
// delete. Copying back: an image item whose file is a large
// picture, prepared off the main thread.

#include "CaptureTestSupport.h"

#include "Marbletab/Persistence/HistorySearchIndex.h"
#include "bench/support/MainThreadGaps.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <optional>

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
        while (!manager.loader().isLoaded())
            QCoreApplication::processEvents();
    }
    return *slot;
}

void pollTickWithoutChange(benchmark::State& state)
{
    auto& f = fixtureWith(1'000);
    for (auto _ : state)
        f.manager->capture().pollTick();
}
BENCHMARK(pollTickWithoutChange);

void captureOneKilobyteText(benchmark::State& state)
{
    auto& f = fixtureWith(static_cast<int>(state.range(0)));
    const QString filler(1000, QLatin1Char('x'));
    int n = 0;
    for (auto _ : state) {
        f.pasteboard.copyText(QStringLiteral("%1 %2").arg(n++).arg(filler).left(1024));
        f.manager->capture().pollTick();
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
        f.manager->capture().pollTick();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        steps += mergeIndex(f);
    }
    state.counters["steps"] = double(steps) / double(state.iterations());
}
BENCHMARK(idleMergeAfterCapture)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// A long text (from ClipboardManager::longTextLength on), copied into a history of 1 000 items:
// the wall time until it is saved and, as a counter, the main thread's longest pause meanwhile
// (the save and the search index's entry for it included).
void captureLongText(benchmark::State& state)
{
    auto& f = fixtureWith(1'000);
    const QString line = QStringLiteral("quarterly figures, a long walk home and the minutes of the meeting\n");
    qint64 longest = 0;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QString text = QString::number(n++);
        while (text.size() < state.range(0))
            text += line;
        f.pasteboard.copyText(text);
        const size_t before = f.manager->items().size();
        state.ResumeTiming();
        longest = std::max(longest, MainThreadGaps::longestWhile([&] { f.manager->capture().pollTick(); }, [&] {
                               const auto& items = f.manager->items();
                               return items.size() > before && !items.front()->isContentResident();
                           }));
    }
    state.counters["longest_gap_ms"] = double(longest);
}
BENCHMARK(captureLongText)->Arg(1'000'000)->Arg(4'000'000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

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

// A 9000 × 7000 PNG file, made once: a horizontal gradient, so its rows take real inflating.
QString largePictureFile()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        QImage image(9000, 7000, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                row[x] = qRgb(x * 255 / image.width(), y * 255 / image.height(), (x + y) % 256);
        }
        const QString file = dir.filePath(QStringLiteral("large.png"));
        image.save(file, "PNG");
        return file;
    }();
    return path;
}

// Copies `item` to the clipboard as a click, the menu's Copy or Return does: the time until the
// picture is on the clipboard (decoded, then PNG and TIFF encoded, on a worker) and, as a counter,
// the main thread's longest pause meanwhile.
void measurePictureCopy(benchmark::State& state, const std::shared_ptr<ClipboardItem>& item)
{
    auto& f = fixtureWith(1'000);
    qint64 longestGap = 0;
    for (auto _ : state) {
        std::optional<ClipboardManager::WriteResult> result;
        const qint64 gap = MainThreadGaps::longestWhile(
            [&] { f.manager->write(item, [&](ClipboardManager::WriteResult outcome) { result = outcome; }); },
            [&] { return result.has_value(); }, 600'000);
        if (gap < 0 || result != ClipboardManager::WriteResult::written) {
            state.SkipWithError("the picture was not written");
            break;
        }
        longestGap = std::max(longestGap, gap);
    }
    state.counters["mainThreadLongestGapMs"] = double(longestGap);
}

// An image item stored by its file.
void copyLargePictureFile(benchmark::State& state)
{
    auto item = std::make_shared<ClipboardItem>(QUuid::createUuid(), largePictureFile(), ContentType::image);
    item->setFileURL(largePictureFile());
    measurePictureCopy(state, item);
}
BENCHMARK(copyLargePictureFile)->Unit(benchmark::kMillisecond)->Iterations(3);

// An image item whose picture is stored in the history (no file): the stored bytes decoded and
// encoded again on a worker.
void copyLargeStoredPicture(benchmark::State& state)
{
    QFile file(largePictureFile());
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("the picture file could not be read");
        return;
    }
    auto item = std::make_shared<ClipboardItem>(QUuid::createUuid(), QStringLiteral("[Image]"), ContentType::image);
    item->setImageData(file.readAll());
    measurePictureCopy(state, item);
}
BENCHMARK(copyLargeStoredPicture)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
