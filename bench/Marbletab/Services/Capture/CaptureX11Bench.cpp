// Capturing large images from another application on a real X server: how long the main thread
// is ever kept from its event loop while a 20-megapixel PNG is read, checked and stored, and
// whether memory returns to where it was after ten of them.
//
// Needs an X server, e.g. a private one for this run only:
//   tests/support/run-test.sh --x11 build/release/bench/Marbletab/Services/Capture/capture_x11_bench

#include "CaptureTestSupport.h"
#include "Platform/ObjectStore/ModelContext.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QEventLoop>
#include <QImage>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {

// A photo-like 20-megapixel image (smooth gradients with sensor-like noise), which compresses
// about as badly as a real photo, saved as PNG.
QString twentyMegapixelPng(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("photo.png"));
    QImage image(5472, 3648, QImage::Format_RGB32);
    quint32 noise = 2463534242u;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            const int grain = int(noise & 15) - 8;
            line[x] = qRgb(std::clamp(x * 255 / image.width() + grain, 0, 255),
                           std::clamp(y * 255 / image.height() + grain, 0, 255),
                           std::clamp(128 + grain * 2, 0, 255));
        }
    }
    image.save(path, "PNG");
    return path;
}

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    statm.open(QIODevice::ReadOnly);
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

// Runs the event loop until `done` (checked every millisecond) or `timeoutMs`; returns the
// longest time the main thread did not get round to its 1 ms timer.
qint64 longestGapUntil(const std::function<bool()>& done, int timeoutMs)
{
    qint64 longest = 0;
    QElapsedTimer sinceTick;
    sinceTick.start();
    QTimer tick;
    tick.setInterval(1);
    QEventLoop loop;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, sinceTick.restart());
        if (done())
            loop.quit();
    });
    tick.start();
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return longest;
}

// The manager on the live clipboard, polled every 0.5 s as the app does, over a scratch store;
// it times the main thread's two pieces of work per capture: the poll tick that runs the
// pipeline on the finished snapshot, and the insertion with its save.
struct LiveCapture {
    CaptureFixture fixture;
    ClipboardManager* manager = nullptr;
    QTimer poll;
    QElapsedTimer insertion;
    qint64 longestTick = 0;
    qint64 longestSave = 0;

    LiveCapture()
    {
        auto d = fixture.dependencies();
        d.pasteboard = &platform::Pasteboard::general();
        fixture.manager = std::make_unique<ClipboardManager>(d);
        manager = fixture.manager.get();
        manager->syncChangeCountToPasteboard();
        poll.setInterval(500);
        QObject::connect(&poll, &QTimer::timeout, [this] {
            QElapsedTimer tick;
            tick.start();
            manager->capture().pollTick();
            longestTick = std::max(longestTick, tick.elapsed());
        });
        poll.start();
        // The list changes right before the new item is saved.
        QObject::connect(manager, &ClipboardManager::itemsChanged, [this] { insertion.start(); });
        QObject::connect(&fixture.container->mainContext(), &platform::ModelContext::didSave, [this] {
            if (insertion.isValid())
                longestSave = std::max(longestSave, insertion.elapsed());
        });
    }

    // Another application copies the image file; returns once the capture is stored, with the
    // longest time the main thread spent away from its event loop meanwhile.
    qint64 captureOnce(const QString& png)
    {
        const size_t before = manager->items().size();
        QProcess xclip;
        xclip.setStandardErrorFile(QProcess::nullDevice());
        xclip.start(QStringLiteral("xclip"), {QStringLiteral("-quiet"), QStringLiteral("-selection"),
                                              QStringLiteral("clipboard"), QStringLiteral("-t"),
                                              QStringLiteral("image/png"), QStringLiteral("-i"), png});
        xclip.waitForStarted();
        const qint64 longest = longestGapUntil([&] { return manager->items().size() > before; }, 120000);
        xclip.kill();
        xclip.waitForFinished();
        if (manager->items().size() == before)
            std::fprintf(stderr, "capture_x11_bench: the image was not captured\n");
        return longest;
    }
};

QString* imagePath = nullptr;

// The same loop with nothing to capture: what the machine's scheduling alone costs.
void idleMainThread(benchmark::State& state)
{
    LiveCapture live;
    qint64 longest = 0;
    for (auto _ : state)
        longest = std::max(longest, longestGapUntil([] { return false; }, 3000));
    state.counters["longest_main_thread_block_ms"] = double(longest);
}
BENCHMARK(idleMainThread)->Unit(benchmark::kMillisecond)->Iterations(2);

void captureTwentyMegapixelPng(benchmark::State& state)
{
    LiveCapture live;
    qint64 longest = 0;
    for (auto _ : state)
        longest = std::max(longest, live.captureOnce(*imagePath));
    state.counters["longest_main_thread_block_ms"] = double(longest);
    state.counters["longest_tick_ms"] = double(live.longestTick);
    state.counters["longest_save_ms"] = double(live.longestSave);
    state.counters["png_MB"] = double(QFileInfo(*imagePath).size()) / (1024 * 1024);
}
BENCHMARK(captureTwentyMegapixelPng)->Unit(benchmark::kMillisecond)->Iterations(5);

void residentMemoryAfterTenCaptures(benchmark::State& state)
{
    for (auto _ : state) {
        LiveCapture live;
        const qint64 start = residentBytes();
        for (int i = 0; i < 10; ++i)
            live.captureOnce(*imagePath);
        // What the store keeps is on disk; the poll has let go of what it read.
        QCoreApplication::processEvents();
        const qint64 end = residentBytes();
        state.counters["rss_start_MB"] = double(start) / (1024 * 1024);
        state.counters["rss_after_MB"] = double(end) / (1024 * 1024);
        state.counters["rss_growth_MB"] = double(end - start) / (1024 * 1024);
    }
}
BENCHMARK(residentMemoryAfterTenCaptures)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("com.marbletab.app.*=false"));
    QTemporaryDir dir;
    QString path = twentyMegapixelPng(dir);
    imagePath = &path;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
