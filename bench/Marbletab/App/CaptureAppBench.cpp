// Copies in the running app: the tovan binary over a stored history of 1 000 and of 100 000 items
// (the standard corpus of bench/Marbletab/Scale), while another program (xclip) copies a 1 KB text
// every second, 20 times, as a user's copies arrive. Measured from outside the process:
// - the CPU time of the whole process (every thread) from the first copy until the process is as
//   quiet as it was before the copies (whatever a copy sets off later, such as merging the search
//   index, counts), less what the process spends idle over as long; per copy;
// - its idle CPU time and wake-ups per second before the copies;
// - the longest stretch the main thread's event loop stayed busy from the first copy on, which the
//   app reports as a test run with TOVAN_SLICE_LOG_MS set (platform::EventLoopSliceLog).
// A second benchmark copies one text of 100 MB (xclip serves it in an incremental transfer) and
// measures the process's peak resident memory above its idle size, as a multiple of the text's
// size, with the longest main-thread slice and the CPU time until the process is quiet again.
// Each run launches the app on a fresh copy of the corpus; corpora are made once and kept in
// $TOVAN_BENCH_CORPUS (default: bench-corpus in the working folder). $TOVAN_BENCH_APP names
// another tovan binary to measure (another build, to compare).

#include "HistoryCorpus.h"
#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Persistence/ModelContainerProvider.h"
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

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <random>

#include <signal.h>

namespace {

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

double monotonicMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// CPU time of every thread of a process, alive or ended, in milliseconds.
double processCpuMs(qint64 pid)
{
    clockid_t clock{};
    timespec used{};
    if (clock_getcpuclockid(pid_t(pid), &clock) != 0 || clock_gettime(clock, &used) != 0)
        return -1;
    return double(used.tv_sec) * 1e3 + double(used.tv_nsec) / 1e6;
}

// Context switches of the main thread (each wait for events that ended is one).
qint64 mainThreadSwitches(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/task/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    qint64 switches = 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("voluntary_ctxt_switches:") || line.startsWith("nonvoluntary_ctxt_switches:"))
            switches += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
    return switches;
}

// Runs the event loop (the app's output arrives through it) for `ms`, asleep while nothing comes.
void pump(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool waitFor(const std::function<bool()>& condition, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < ms)
        pump(20);
    return condition();
}

// A text of exactly 1 024 characters from the corpus vocabulary, different for each copy.
QString copyText(int copy, std::mt19937& random)
{
    QString text = QStringLiteral("copy %1 ").arg(copy);
    std::uniform_int_distribution<int> word(0, HistoryCorpus::vocabularySize() - 1);
    while (text.size() < 1024)
        text += HistoryCorpus::word(word(random)) + u' ';
    text.truncate(1023);
    return text + u'.';
}

bool copyWithXclip(const QString& text)
{
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                                          QStringLiteral("UTF8_STRING"), QStringLiteral("-i")});
    if (!xclip.waitForStarted(5000))
        return false;
    xclip.write(text.toUtf8());
    xclip.closeWriteChannel();
    // xclip forks a child that serves the copy until another program takes the clipboard.
    return xclip.waitForFinished(5000) && xclip.exitCode() == 0;
}

bool copyFileWithXclip(const QString& path)
{
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                                          QStringLiteral("UTF8_STRING"), QStringLiteral("-i"), path});
    return xclip.waitForFinished(60000) && xclip.exitCode() == 0;
}

// The app under measurement, launched on its own copy of a stored history.
class RunningApp {
public:
    explicit RunningApp(const QString& store)
    {
        const QString dataHome = scratch_.filePath(QStringLiteral("data"));
        const QString folder = QDir(dataHome).filePath(QStringLiteral("Marbletab"));
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        storePath_ = QDir(folder).filePath(QStringLiteral("marbletab.store"));
        copied_ = QFile::copy(store, storePath_);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // This program runs offscreen; the app runs on the session's X server.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("TOVAN_TEST_RUN"), QStringLiteral("1"));
        environment.insert(QStringLiteral("TOVAN_SLICE_LOG_MS"), QStringLiteral("2"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
        for (const char* variable : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
            const QString path = scratch_.filePath(QString::fromLatin1(variable));
            QDir().mkpath(path);
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            environment.insert(QString::fromLatin1(variable), path);
        }
        process_.setProcessEnvironment(environment);
        QObject::connect(&process_, &QProcess::readyReadStandardError, [this] { log_ += process_.readAllStandardError(); });
        QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] { log_ += process_.readAllStandardOutput(); });
        if (copied_)
            process_.start(qEnvironmentVariable("TOVAN_BENCH_APP", QStringLiteral(TOVAN_BINARY)), {});
    }
    ~RunningApp()
    {
        if (process_.state() != QProcess::NotRunning) {
            ::kill(pid_t(process_.processId()), SIGTERM);
            if (!process_.waitForFinished(30000)) {
                process_.kill();
                process_.waitForFinished();
            }
        }
    }

    bool started() { return copied_ && process_.waitForStarted(10000); }
    qint64 pid() const { return process_.processId(); }
    const QByteArray& log() const { return log_; }
    bool waitForLog(const QByteArray& text, int ms)
    {
        return waitFor([&] { return log_.contains(text) || process_.state() == QProcess::NotRunning; }, ms) && log_.contains(text);
    }
    // CPU time the process spends in a window of `ms`.
    double cpuOver(int ms)
    {
        const double before = processCpuMs(pid());
        pump(ms);
        return processCpuMs(pid()) - before;
    }
    // Waits until a quiet window costs at most `allowedMs`; false when it never does.
    bool waitUntilQuiet(double allowedMs, int timeoutMs)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeoutMs)
            if (cpuOver(kQuietWindowMs) <= allowedMs)
                return true;
        return false;
    }
    // The longest main-thread slice the app reported that ended between two moments.
    double longestSliceMs(double fromMs, double toMs) const
    {
        static const QRegularExpression line(QStringLiteral("main-thread slice ([0-9.]+) ms at ([0-9.]+)"));
        double longest = 0;
        auto matches = line.globalMatch(QString::fromUtf8(log_));
        while (matches.hasNext()) {
            const auto match = matches.next();
            const double at = match.captured(2).toDouble();
            if (at >= fromMs && at <= toMs)
                longest = std::max(longest, match.captured(1).toDouble());
        }
        return longest;
    }
    // How many of the newest items hold one of the texts.
    int stored(const QStringList& texts)
    {
        ::kill(pid_t(process_.processId()), SIGTERM);
        process_.waitForFinished(30000);
        auto container = ModelContainerProvider::openStore(storePath_, QString());
        platform::FetchDescriptor<ClipboardItem> newest;
        newest.sortBy = {platform::SortDescriptor<ClipboardItem>(ClipboardItem::Fields::timestamp, platform::SortOrder::reverse)};
        newest.fetchLimit = int(texts.size()) * 2;
        int found = 0;
        for (const auto& item : container->mainContext().fetch(newest))
            found += texts.contains(item->content()) ? 1 : 0;
        return found;
    }

private:
    QTemporaryDir scratch_;
    QString storePath_;
    bool copied_ = false;
    QProcess process_;
    QByteArray log_;
};

// Waits for the launch, then until loading the history and whatever follows a launch settle.
bool launchedAndIdle(RunningApp& app, benchmark::State& state)
{
    if (!app.started() || !app.waitForLog("Launch finished: ready", 120'000)) {
        state.SkipWithError("the app did not launch");
        return false;
    }
    if (!app.waitUntilQuiet(kQuietWindowMs * 0.02, 300'000)) {
        state.SkipWithError("the app never became idle");
        return false;
    }
    return true;
}

void BM_CopiesInRunningApp(benchmark::State& state)
{
    const int items = int(state.range(0));
    const QString store = HistoryCorpus::cached(corpusFolder(), HistoryCorpus::Kind::standard, items);
    std::mt19937 random(7);
    for (auto _ : state) {
        RunningApp app(store);
        if (!launchedAndIdle(app, state))
            return;
        const qint64 switchesBefore = mainThreadSwitches(app.pid());
        const double idleCpu = app.cpuOver(kIdleWindowMs);
        const double idleWakeups = double(mainThreadSwitches(app.pid()) - switchesBefore) * 1000.0 / kIdleWindowMs;
        const double idleCpuPerMs = idleCpu / kIdleWindowMs;

        QStringList texts;
        const double start = monotonicMs();
        const double cpuStart = processCpuMs(app.pid());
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
        const bool settled = app.waitUntilQuiet(kQuietWindowMs * idleCpuPerMs + kQuietSlackMs, 300'000);
        const double end = monotonicMs();
        const double cpu = processCpuMs(app.pid()) - cpuStart;
        const double window = end - start;

        state.SetIterationTime(window / 1000.0);
        state.counters["cpu_per_copy_ms"] = (cpu - idleCpuPerMs * window) / kCopies;
        state.counters["raw_cpu_per_copy_ms"] = cpu / kCopies;
        state.counters["idle_cpu_ms_per_s"] = idleCpuPerMs * 1000.0;
        state.counters["idle_wakeups_per_s"] = idleWakeups;
        state.counters["longest_slice_ms"] = app.longestSliceMs(start, end);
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

constexpr qsizetype kLargeTextCharacters = 100'000'000;

// Lines of corpus words, `characters` long.
QString largeText(qsizetype characters)
{
    std::mt19937 random(11);
    std::uniform_int_distribution<int> word(0, HistoryCorpus::vocabularySize() - 1);
    QString text;
    text.reserve(characters + 64);
    int inLine = 0;
    while (text.size() < characters) {
        text += HistoryCorpus::word(word(random));
        text += ++inLine % 12 ? u' ' : u'\n';
    }
    text.truncate(characters);
    return text;
}

void BM_LargeTextCopyInRunningApp(benchmark::State& state)
{
    const QString store = HistoryCorpus::cached(corpusFolder(), HistoryCorpus::Kind::standard, 1'000);
    QTemporaryDir scratch;
    const QString textFile = scratch.filePath(QStringLiteral("large.txt"));
    const QString text = largeText(kLargeTextCharacters);
    qint64 textBytes = 0;
    {
        const QByteArray utf8 = text.toUtf8();
        textBytes = utf8.size();
        QFile file(textFile);
        if (!file.open(QIODevice::WriteOnly) || file.write(utf8) != textBytes) {
            state.SkipWithError("could not write the text");
            return;
        }
    }
    for (auto _ : state) {
        RunningApp app(store);
        if (!launchedAndIdle(app, state))
            return;
        const double idleCpuPerMs = app.cpuOver(kIdleWindowMs) / kIdleWindowMs;
        const qint64 idleResident = ProcessMemory::residentBytes(app.pid(), "VmRSS");
        if (!ProcessMemory::resetPeak(app.pid())) {
            state.SkipWithError("cannot reset the peak of resident memory");
            return;
        }
        const double start = monotonicMs();
        const double cpuStart = processCpuMs(app.pid());
        if (!copyFileWithXclip(textFile)) {
            state.SkipWithError("xclip could not copy");
            return;
        }
        const bool settled = app.waitUntilQuiet(kQuietWindowMs * idleCpuPerMs + kQuietSlackMs, 600'000);
        const double end = monotonicMs();
        const double cpu = processCpuMs(app.pid()) - cpuStart;
        const qint64 peak = ProcessMemory::residentBytes(app.pid(), "VmHWM");

        state.SetIterationTime((end - start) / 1000.0);
        state.counters["peak_over_text"] = double(peak - idleResident) / double(textBytes);
        state.counters["text_mb"] = double(textBytes) / 1e6;
        state.counters["idle_rss_mb"] = double(idleResident) / 1e6;
        state.counters["peak_rss_mb"] = double(peak) / 1e6;
        state.counters["after_rss_mb"] = double(ProcessMemory::residentBytes(app.pid(), "VmRSS")) / 1e6;
        state.counters["longest_slice_ms"] = app.longestSliceMs(start, end);
        state.counters["cpu_s"] = (cpu - idleCpuPerMs * (end - start)) / 1000.0;
        if (!settled)
            state.SkipWithError("the app did not become quiet after the copy");
        if (app.stored({text}) != 1)
            state.SkipWithError("the text was not captured");
    }
}
BENCHMARK(BM_LargeTextCopyInRunningApp)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace
