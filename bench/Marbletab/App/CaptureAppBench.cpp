// Copies in the running app: the tovan binary over a stored history of 1 000 and of 100 000 items
// (the standard corpus of bench/Marbletab/Scale), while another program (xclip) copies a 1 KB text
// every second, 20 times, as a user's copies arrive. Measured from outside the process:
// - the CPU time of the whole process (every thread) from the first copy until the process is as
//   quiet as it was before the copies (whatever a copy sets off later, such as merging the search
//   index, counts), less what the process spends idle over as long; per copy;
// - its idle CPU time and wake-ups per second before the copies;
// - the longest stretch the main thread's event loop stayed busy from the first copy on, which the
//   app reports when TOVAN_SLICE_LOG_MS is set (platform::EventLoopSliceLog).
// A second benchmark copies one long text (xclip serves it in an incremental transfer): 4 M
// characters (as long as the search index takes), 100 M characters of corpus words, and 200 MB of
// ASCII words. It measures the process's peak resident memory above its idle size, as a multiple
// of the text's UTF-8 size, with the longest main-thread slice and the CPU time until the process
// is quiet again.
// A third copies one large picture (xclip offers it in its one format): a 49-megapixel JPEG, greyscale
// PNGs of 49, 96 and 99.8 megapixels and an RGB PNG of 49 megapixels, each of one colour (their
// files are small: what is measured is decoding them). It measures the process's peak resident
// memory above its idle size and the longest main-thread slice, and that the picture was stored
// byte for byte.
// A fourth previews a text of 100 MB: the text is copied, then the hot key, Space on its row and,
// two seconds after the preview showed, Escape, pressed through XTest. It measures the longest
// main-thread slice from Space until the preview closed, the times from Space until the preview
// showed and from Escape until it closed (by the app's log), and the peak resident memory above
// what the app held before Space.
// Each run launches the app on a fresh copy of the corpus; corpora are made once and kept in
// $TOVAN_BENCH_CORPUS (default: bench-corpus in the working folder). $TOVAN_BENCH_APP names
// another tovan binary to measure (another build, to compare).

#include "HistoryCorpus.h"
#include "RunningApp.h"
#include "ScreenWatch.h"
#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Persistence/ModelContainerProvider.h"
#include "tests/support/PictureBomb.h"
#include "tests/support/ProcessMemory.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <X11/keysym.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <optional>
#include <random>

#include <signal.h>

namespace {

using namespace runningapp;

constexpr int kCopies = 20;
constexpr int kCopyIntervalMs = 1000;
constexpr int kIdleWindowMs = 10'000;
// The process counts as quiet again once a window this long costs at most its idle share plus
// kQuietSlackMs of CPU.
constexpr int kQuietWindowMs = 2000;
constexpr double kQuietSlackMs = 4;

QString corpusFolder()
{
    const QString configured = qEnvironmentVariable("TOVAN_BENCH_CORPUS");
    return configured.isEmpty() ? QStringLiteral("bench-corpus") : configured;
}

// The app under measurement, with its slice log, on its own copy of a stored history.
class AppOnCopy {
public:
    explicit AppOnCopy(const QString& store)
        : copied_(QFile::copy(store, home_.storePath())),
          app_(home_, {.environment = {QStringLiteral("TOVAN_SLICE_LOG_MS=2")}})
    {
    }
    RunningApp* operator->() { return &app_; }
    bool started() { return copied_ && app_.started(); }
    // How many of the newest items hold one of the texts, read once the app has quit.
    int stored(const QStringList& texts)
    {
        int found = 0;
        for (const auto& item : newest(int(texts.size()) * 2))
            found += texts.contains(item->content()) ? 1 : 0;
        return found;
    }
    // Whether the newest item holds these image bytes, read once the app has quit.
    bool storedImage(const QByteArray& bytes)
    {
        const auto items = newest(1);
        return !items.empty() && items.front()->imageData() == bytes;
    }

private:
    std::vector<std::shared_ptr<ClipboardItem>> newest(int count)
    {
        app_.quit();
        container_ = ModelContainerProvider::openStore(home_.storePath(), QString());
        platform::FetchDescriptor<ClipboardItem> descriptor;
        descriptor.sortBy = {platform::SortDescriptor<ClipboardItem>(ClipboardItem::Fields::timestamp, platform::SortOrder::reverse)};
        descriptor.fetchLimit = count;
        return container_->mainContext().fetch(descriptor);
    }

    AppHome home_;
    bool copied_;
    RunningApp app_;
    std::unique_ptr<platform::ModelContainer> container_;
};

// Waits for the launch, then until loading the history and whatever follows a launch settle.
bool launchedAndIdle(AppOnCopy& app, benchmark::State& state)
{
    if (!app.started() || !app->waitForLog("Launch finished: ready", 120'000)) {
        state.SkipWithError("the app did not launch");
        return false;
    }
    if (!app->waitUntilQuiet(kQuietWindowMs * 0.02, kQuietWindowMs, 300'000)) {
        state.SkipWithError("the app never became idle");
        return false;
    }
    return true;
}

// Writes the bytes a benchmark copies; false, with its error set, when that fails.
bool writeFile(benchmark::State& state, const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size())
        return true;
    state.SkipWithError("could not write the file to copy");
    return false;
}

// One large copy, from the app's launch until it is quiet again: the peak of resident memory is
// reset once it is idle, xclip copies the file as `type`. Nothing when a step failed (the error
// set); an app that never became quiet sets the error too.
struct LargeCopy {
    double start = 0;
    double end = 0;
    double cpuMs = 0; // idle subtracted
    qint64 idleResident = 0;
    qint64 peak = 0;
};

std::optional<LargeCopy> copyLargeFile(AppOnCopy& app, benchmark::State& state, const QString& file,
                                       const QString& type = QStringLiteral("UTF8_STRING"))
{
    if (!launchedAndIdle(app, state))
        return std::nullopt;
    const double idleCpuPerMs = app->cpuOver(kIdleWindowMs) / kIdleWindowMs;
    LargeCopy copy;
    copy.idleResident = ProcessMemory::residentBytes(app->pid(), "VmRSS");
    if (!ProcessMemory::resetPeak(app->pid())) {
        state.SkipWithError("cannot reset the peak of resident memory");
        return std::nullopt;
    }
    copy.start = monotonicMs();
    const double cpuStart = processCpuMs(app->pid());
    if (!copyFileWithXclip(file, type)) {
        state.SkipWithError("xclip could not copy");
        return std::nullopt;
    }
    const bool settled = app->waitUntilQuiet(kQuietWindowMs * idleCpuPerMs + kQuietSlackMs, kQuietWindowMs, 600'000);
    copy.end = monotonicMs();
    copy.cpuMs = processCpuMs(app->pid()) - cpuStart - idleCpuPerMs * (copy.end - copy.start);
    copy.peak = ProcessMemory::residentBytes(app->pid(), "VmHWM");
    state.SetIterationTime((copy.end - copy.start) / 1000.0);
    state.counters["longest_slice_ms"] = app->longestSliceMs(copy.start, copy.end);
    if (!settled)
        state.SkipWithError("the app did not become quiet after the copy");
    return copy;
}

void BM_CopiesInRunningApp(benchmark::State& state)
{
    const int items = int(state.range(0));
    const QString store = HistoryCorpus::cached(corpusFolder(), HistoryCorpus::Kind::standard, items);
    std::mt19937 random(7);
    for (auto _ : state) {
        AppOnCopy app(store);
        if (!launchedAndIdle(app, state))
            return;
        const qint64 switchesBefore = mainThreadSwitches(app->pid());
        const double idleCpu = app->cpuOver(kIdleWindowMs);
        const double idleWakeups = double(mainThreadSwitches(app->pid()) - switchesBefore) * 1000.0 / kIdleWindowMs;
        const double idleCpuPerMs = idleCpu / kIdleWindowMs;

        QStringList texts;
        const double start = monotonicMs();
        const double cpuStart = processCpuMs(app->pid());
        for (int copy = 0; copy < kCopies; ++copy) {
            texts.append(copyText(copy, random));
            const double due = start + copy * kCopyIntervalMs;
            pump(int(std::max(0.0, due - monotonicMs())));
            if (!copyWithXclip(texts.last())) {
                state.SkipWithError("xclip could not copy");
                return;
            }
        }
        pump(int(std::max(0.0, start + kCopies * kCopyIntervalMs - monotonicMs())));
        const bool settled = app->waitUntilQuiet(kQuietWindowMs * idleCpuPerMs + kQuietSlackMs, kQuietWindowMs, 300'000);
        const double end = monotonicMs();
        const double cpu = processCpuMs(app->pid()) - cpuStart;
        const double window = end - start;

        state.SetIterationTime(window / 1000.0);
        state.counters["cpu_per_copy_ms"] = (cpu - idleCpuPerMs * window) / kCopies;
        state.counters["raw_cpu_per_copy_ms"] = cpu / kCopies;
        state.counters["idle_cpu_ms_per_s"] = idleCpuPerMs * 1000.0;
        state.counters["idle_wakeups_per_s"] = idleWakeups;
        state.counters["longest_slice_ms"] = app->longestSliceMs(start, end);
        state.counters["settle_s"] = (window - kCopies * kCopyIntervalMs) / 1000.0;
        if (!settled)
            state.SkipWithError("the app did not become quiet after the copies");
        const int stored = app.stored(texts);
        state.counters["stored"] = stored;
        if (stored != kCopies)
            state.SkipWithError("not every copy was captured");
    }
}
BENCHMARK(BM_CopiesInRunningApp)
    ->ArgName("items")->Arg(1'000)->Arg(100'000)
    ->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kSecond);

// Lines of corpus words, `characters` long and ending in a line break, as a text file does; with
// `asciiOnly`, of its words written in ASCII alone.
QString largeText(qsizetype characters, bool asciiOnly)
{
    std::vector<int> ranks;
    for (int rank = 0; rank < HistoryCorpus::vocabularySize(); ++rank)
        if (!asciiOnly || QtPrivate::isAscii(HistoryCorpus::word(rank)))
            ranks.push_back(rank);
    std::mt19937 random(11);
    std::uniform_int_distribution<size_t> word(0, ranks.size() - 1);
    QString text;
    text.reserve(characters + 64);
    int inLine = 0;
    while (text.size() < characters) {
        text += HistoryCorpus::word(ranks[word(random)]);
        text += ++inLine % 12 ? u' ' : u'\n';
    }
    text.truncate(characters - 1);
    return text + u'\n';
}

void BM_LargeTextCopyInRunningApp(benchmark::State& state)
{
    const QString store = HistoryCorpus::cached(corpusFolder(), HistoryCorpus::Kind::standard, 1'000);
    QTemporaryDir scratch;
    const QString textFile = scratch.filePath(QStringLiteral("large.txt"));
    const QString text = largeText(state.range(0), state.range(1) != 0);
    qint64 textBytes = 0;
    {
        const QByteArray utf8 = text.toUtf8();
        textBytes = utf8.size();
        if (!writeFile(state, textFile, utf8))
            return;
    }
    for (auto _ : state) {
        AppOnCopy app(store);
        const std::optional<LargeCopy> copy = copyLargeFile(app, state, textFile);
        if (!copy)
            return;
        state.counters["peak_over_text"] = double(copy->peak - copy->idleResident) / double(textBytes);
        state.counters["text_mb"] = double(textBytes) / 1e6;
        state.counters["idle_rss_mb"] = double(copy->idleResident) / 1e6;
        state.counters["peak_rss_mb"] = double(copy->peak) / 1e6;
        state.counters["after_rss_mb"] = double(ProcessMemory::residentBytes(app->pid(), "VmRSS")) / 1e6;
        state.counters["cpu_s"] = copy->cpuMs / 1000.0;
        // The built-in trim rule takes the final line break.
        if (app.stored({text, text.trimmed()}) != 1)
            state.SkipWithError("the text was not captured");
    }
}
BENCHMARK(BM_LargeTextCopyInRunningApp)
    ->ArgNames({"characters", "ascii"})->Args({4'000'000, 0})->Args({100'000'000, 0})->Args({200'000'000, 1})
    ->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kSecond);

// The pictures of BM_LargePictureCopyInRunningApp, by its argument: the file and its type.
std::pair<QByteArray, QString> largePicture(int kind)
{
    const QString png = QStringLiteral("image/png");
    switch (kind) {
    case 0: return {picturebomb::jpeg(7000, 7000, qRgb(40, 90, 160)), QStringLiteral("image/jpeg")};
    case 1: return {picturebomb::png(7000, 7000, {0, 8, false}, 0x80), png};
    case 2: return {picturebomb::png(9800, 9800, {0, 8, false}, 0x80), png};
    case 3: return {picturebomb::png(9990, 9990, {0, 8, false}, 0x80), png};
    default: return {picturebomb::png(7000, 7000, {2, 8, false}, 0x80), png};
    }
}

void BM_LargePictureCopyInRunningApp(benchmark::State& state)
{
    const QString store = HistoryCorpus::cached(corpusFolder(), HistoryCorpus::Kind::standard, 1'000);
    QTemporaryDir scratch;
    const QString pictureFile = scratch.filePath(QStringLiteral("picture"));
    const auto [picture, type] = largePicture(int(state.range(0)));
    if (!writeFile(state, pictureFile, picture))
        return;
    for (auto _ : state) {
        AppOnCopy app(store);
        const std::optional<LargeCopy> copy = copyLargeFile(app, state, pictureFile, type);
        if (!copy)
            return;
        state.counters["picture_mb"] = double(picture.size()) / 1e6;
        state.counters["peak_over_idle_mb"] = double(copy->peak - copy->idleResident) / 1e6;
        if (!app.storedImage(picture))
            state.SkipWithError("the picture was not stored byte for byte");
    }
}
BENCHMARK(BM_LargePictureCopyInRunningApp)
    ->ArgName("picture")->DenseRange(0, 4)
    ->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kSecond);

void BM_LongTextPreviewInRunningApp(benchmark::State& state)
{
    const QString store = HistoryCorpus::cached(corpusFolder(), HistoryCorpus::Kind::standard, 1'000);
    QTemporaryDir scratch;
    const QString textFile = scratch.filePath(QStringLiteral("long.txt"));
    if (!writeFile(state, textFile, largeText(100'000'000, true).toUtf8()))
        return;
    ScreenWatch screen;
    if (!screen.ok()) {
        state.SkipWithError("no XDamage or XTest on the display");
        return;
    }
    for (auto _ : state) {
        AppOnCopy app(store);
        if (!launchedAndIdle(app, state))
            return;
        const double idleCpuPerMs = app->cpuOver(kIdleWindowMs) / kIdleWindowMs;
        if (!copyFileWithXclip(textFile)
            || !app->waitUntilQuiet(kQuietWindowMs * idleCpuPerMs + kQuietSlackMs, kQuietWindowMs, 600'000)) {
            state.SkipWithError("the text was not copied");
            return;
        }
        screen.tap(XK_v, {XK_Super_L, XK_Shift_L});
        if (!app->waitForLog("overlay shown:", 10'000)) {
            state.SkipWithError("the overlay did not show");
            return;
        }
        pump(500);
        const qint64 before = ProcessMemory::residentBytes(app->pid(), "VmRSS");
        ProcessMemory::resetPeak(app->pid());
        const double pressed = screen.tap(XK_space);
        const bool shown = app->waitForLog("preview window shown", 60'000);
        pump(2000);
        const double escaped = screen.tap(XK_Escape);
        const bool closed = app->waitForLog("preview window closed", 60'000);
        pump(500);
        const double end = monotonicMs();
        screen.tap(XK_Escape);

        state.SetIterationTime((end - pressed) / 1000.0);
        state.counters["longest_slice_ms"] = app->longestSliceMs(pressed, end);
        state.counters["shown_ms"] = app->loggedAtMs("preview window shown") - pressed;
        state.counters["closed_ms"] = app->loggedAtMs("preview window closed") - escaped;
        state.counters["peak_over_before_mb"] = double(ProcessMemory::residentBytes(app->pid(), "VmHWM") - before) / 1e6;
        if (!shown || !closed)
            state.SkipWithError("the preview did not show, or Escape did not close it");
    }
}
BENCHMARK(BM_LongTextPreviewInRunningApp)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace
