// History cleanup at 100 000 items: the settings window's forecast of how many unsaved items a
// narrower retention window would remove (counted off the main thread), and the retention sweep
// that removes them. Both report the longest stretch the main thread was busy, measured by a
// timer that fires on every turn of the event loop, and the wall time to the answer or the end.
//
// The store (100 000 short texts captured over 200 days, 2 % saved) is made once and kept in
// $TOVAN_BENCH_CORPUS (default: bench-corpus in the working folder); each sweep works on a copy.

#include "CaptureTestSupport.h"

#include "Marbletab/Persistence/ModelContainerProvider.h"
#include "Marbletab/Services/ClipboardManager.h"
#include "Marbletab/Utilities/SettingsKeys.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

constexpr int kItems = 100'000;
const QDateTime kNow(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);

QString corpusFolder()
{
    const QString configured = qEnvironmentVariable("TOVAN_BENCH_CORPUS");
    return configured.isEmpty() ? QStringLiteral("bench-corpus") : configured;
}

// The store, made on first use: item i was captured i × 172.8 s before now (200 days in all).
QString store()
{
    const QString path = QDir(corpusFolder()).filePath(QStringLiteral("cleanup-100000.store"));
    if (QFile::exists(path))
        return path;
    QDir().mkpath(corpusFolder());
    const QString building = path + QStringLiteral(".building");
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(building + QLatin1String(suffix));
    {
        auto container = ModelContainerProvider::openStore(building, QString());
        platform::ModelContext& context = container->mainContext();
        context.setAutosaveEnabled(false);
        for (int i = 0; i < kItems; ++i) {
            auto item = std::make_shared<ClipboardItem>(QUuid::createUuid(),
                                                        QStringLiteral("copied text number %1 of the cleanup corpus").arg(i),
                                                        ContentType::text, kNow.addMSecs(-qint64(i) * 172'800));
            item->setIsPinned(i % 50 == 0);
            context.insert(item);
            if (i % 5000 == 4999)
                context.save();
        }
        context.save();
    }
    QFile::rename(building, path);
    return path;
}

// The longest gap between turns of the event loop while `running` holds.
class BusyMeter {
public:
    BusyMeter()
    {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            longest_ = std::max(longest_, sinceLast_.nsecsElapsed());
            sinceLast_.restart();
        });
    }
    void start()
    {
        longest_ = 0;
        sinceLast_.start();
        timer_.start();
    }
    double stopMs()
    {
        longest_ = std::max(longest_, sinceLast_.nsecsElapsed());
        timer_.stop();
        return double(longest_) / 1e6;
    }

private:
    QTimer timer_;
    QElapsedTimer sinceLast_;
    qint64 longest_ = 0;
};

// The forecast of a narrowing from 200 to 100 days: about half the items.
void BM_NarrowingCount(benchmark::State& state)
{
    auto container = ModelContainerProvider::openStore(store(), QString());
    PersistenceSaveRecovery recovery;
    StorageManager storage(&container->mainContext(), &recovery);
    const auto descriptor = RetentionSweep::descriptor(kNow.addDays(-100));
    QObject receiver;
    BusyMeter meter;
    double inCall = 0, busiest = 0;
    qint64 counted = 0;
    for (auto _ : state) {
        QElapsedTimer wall;
        std::optional<qint64> answer;
        bool answered = false;
        meter.start();
        wall.start();
        storage.countInBackground(descriptor, &receiver, [&](std::optional<qint64> count) {
            answer = count;
            answered = true;
        });
        inCall = std::max(inCall, double(wall.nsecsElapsed()) / 1e6);
        while (!answered)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        state.SetIterationTime(double(wall.nsecsElapsed()) / 1e9);
        busiest = std::max(busiest, meter.stopMs());
        counted = answer.value_or(-1);
    }
    state.counters["counted"] = double(counted);
    state.counters["call_ms"] = inCall;
    state.counters["main_busy_max_ms"] = busiest;
}
BENCHMARK(BM_NarrowingCount)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// The sweep at a 100-day window over a copy of the store, its history loaded as at launch.
void BM_Sweep(benchmark::State& state)
{
    const QString original = store();
    double busiest = 0;
    size_t left = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("copy.store"));
        QFile::copy(original, path);
        auto container = ModelContainerProvider::openStore(path, QString());
        PersistenceSaveRecovery recovery;
        StorageManager storage(&container->mainContext(), &recovery);
        SnippetManager snippets(&container->mainContext(), &recovery, false);
        platform::UserDefaults settings(dir.filePath(QStringLiteral("settings.json")));
        SettingsKeys::historyCleanupArmed.write(settings, true);
        SettingsKeys::historyRetentionDays.write(settings, 100);
        FakePasteboard pasteboard;
        ClipboardManager::Dependencies d = ClipboardManager::Dependencies::live();
        d.pasteboard = &pasteboard;
        d.storage = &storage;
        d.snippets = &snippets;
        d.settings = &settings;
        d.now = [] { return kNow; };
        ClipboardManager manager(d);
        manager.setCleanupDefaults(settings);
        bool loaded = manager.loader().isLoaded();
        QObject::connect(&manager, &ClipboardManager::historyLoaded, [&] { loaded = true; });
        while (!loaded)
            QCoreApplication::processEvents();
        BusyMeter meter;
        state.ResumeTiming();

        QElapsedTimer wall;
        wall.start();
        meter.start();
        manager.applyCleanupPolicy();
        while (manager.sweep().isSweeping())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        state.SetIterationTime(double(wall.nsecsElapsed()) / 1e9);
        busiest = std::max(busiest, meter.stopMs());
        left = manager.items().size();
    }
    state.counters["items_left"] = double(left);
    state.counters["main_busy_max_ms"] = busiest;
}
BENCHMARK(BM_Sweep)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
