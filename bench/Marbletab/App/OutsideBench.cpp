// The app as a user measures it: the release `tovan` binary started, used and watched from
// outside, on a history made the way users make theirs. Needs a desktop session (X server and
// window manager), e.g. bench/measure-from-outside.sh, which builds and runs this program.
//
// A year of copies (UserHistory) is handed to the app as its legacy history file, which the first
// launch migrates; the same home is then used as a user would:
// - launch 1: the migration, up to "Launch finished: ready"; the store's log (-wal) and the store
//   on disk after it and after a clean quit; the overlay shown once, whose sheet offering to clear
//   old history (once after a migration) is closed;
// - launch 2, the first run after the migration: start to ready, resident memory, idle CPU and
//   wake-ups of the whole process over 20 s once the launch's deferred upkeep is done, then 20
//   copies of a 1 KB text a second apart (xclip), CPU per copy until the process is quiet again;
// - launch 3: start to ready; then, from another program's text field that has the keyboard (so
//   the overlay's caret search runs as it does for users), the first showing after launch (hot
//   key to the X server's first damage of at least 150 × 150 pixels), 18 more hot-key presses
//   (Escape in between), 40 keys typed into the search field (key to the last damage of the
//   repaint), 10 presses right after another program's copy; 20 copies again ("the next run"),
//   resident memory; the log after a quit;
// - launches 4–8: start to ready, five times;
// - a week of use: seven launches of 40 copies each, then five launches timed again.
// The same year of copies as an export file, imported into a new home through the settings
// window (the overlay's Ctrl+, its search for "import history", the button, the file chooser):
// the import's time, the hot key pressed every second or so while it runs, the main thread's
// longest stretch meanwhile and after it (that launch with the app's slice log), the first
// showing once it ended, the store's log after it and after a quit, the store on disk; then the
// first run after the import as launch 2 above, and five launches timed.
// Long texts pasted into the search field over 10 000 items of the same kind (BM_PastedQuery).
// A text of 100 MB previewed from the overlay (BM_LongTextPreview).
// Every time is wall time from outside: a key's time starts when XTest sends it and ends when the
// X server reports the damage it caused; start to ready runs from the process's start to the log's
// "Launch finished: ready". The machine's load average is reported with each run.
// Each story runs twice at each size: with the session's accessibility bus on ("bus:1"), as users
// run the app once they turned it on at the welcome window (Tovan needs it for the caret and for
// pasting), and off ("bus:0").

#include "RunningApp.h"
#include "ScreenWatch.h"
#include "UserHistory.h"
#include "tests/support/ProcessMemory.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryFile>

#include <X11/keysym.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>

namespace {

using namespace runningapp;

constexpr int kQuietWindowMs = 2000;
constexpr int kIdleWindowMs = 20'000;
// A launch's deferred upkeep ends this long after ready: the history cleanup's first sweep, when
// the cleanup is on, comes 5 s after launch. Idleness is measured after it.
constexpr int kLaunchUpkeepMs = 7000;
constexpr int kCopies = 20;
// Damage of fewer pixels is a caret's blink, not a repaint.
constexpr int kRepaintArea = 400;
// The overlay's first paint is at least this large (the text field's window is lower).
constexpr QSize kPanelSize{150, 150};
// The settings window's first paint is at least this large.
constexpr QSize kSettingsSize{700, 600};
// The main thread's stretches logged by a launch that measures them.
constexpr int kSliceLogMs = 20;

double loadAverage()
{
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

// Nearest rank: 0 is the least, 1 the largest.
double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const auto rank = qsizetype(std::ceil(fraction * double(values.size()))) - 1;
    return values[size_t(std::clamp<qsizetype>(rank, 0, qsizetype(values.size()) - 1))];
}

double megabytes(qint64 bytes)
{
    return double(bytes) / 1e6;
}

bool busOn(const benchmark::State& state)
{
    return state.range(1) != 0;
}

// Whether the screen can be watched and the accessibility bus switched as the run asks; the run
// is skipped when not.
bool sessionReady(const ScreenWatch& screen, benchmark::State& state)
{
    if (!screen.ok()) {
        state.SkipWithError("no XDamage or XTest on the display");
        return false;
    }
    if (!setAccessibilityBus(busOn(state))) {
        state.SkipWithError("the session's accessibility bus could not be switched");
        return false;
    }
    return true;
}

// One run of a user's story: a home of its own, the app's launches in it, and the steps a user
// takes, each leaving its figures in the run's counters.
class Story {
public:
    Story(benchmark::State& state) : state_(state) { state_.counters["load_start"] = loadAverage(); }

    bool fail(const char* why, std::unique_ptr<RunningApp>* app = nullptr)
    {
        if (app)
            keepLog(*app);
        state_.SkipWithError(why);
        return false;
    }

    // Launches and waits for "ready"; the time it took, or −1. The log of the launch before is
    // kept in $TOVAN_BENCH_LOGS, when set, as launch-<n>.log.
    double launch(std::unique_ptr<RunningApp>& app, int timeoutMs = 120'000, bool slices = false)
    {
        keepLog(app);
        // With `slices` the app also logs every stretch of its main thread's event loop of
        // kSliceLogMs or more.
        RunningApp::Options options{.environment = {QStringLiteral("TOVAN_TIMING_LOG=1")}};
        if (slices)
            options.environment.append(QStringLiteral("TOVAN_SLICE_LOG_MS=%1").arg(kSliceLogMs));
        app = std::make_unique<RunningApp>(home_, options);
        if (!app->started() || !app->waitForLog("Launch finished: ready", timeoutMs))
            return -1;
        return app->loggedAtMs("Launch finished: ready") - app->startedAtMs();
    }

    // A user who has used the app before (the welcome done), launched with the slice log and
    // settled; false, the run failed, when not.
    bool launchReturningUser(std::unique_ptr<RunningApp>& app)
    {
        if (!home_.writeSettings(R"({"hasCompletedWelcome": true})"))
            return fail("could not write the settings");
        if (launch(app, 120'000, true) < 0 || !settle(*app))
            return fail("the first launch did not settle", &app);
        return true;
    }

    // The size and the bus, for the names of the files a run keeps: "100000-bus-on".
    QString runName() const
    {
        return QStringLiteral("%1-bus-%2").arg(state_.range(0)).arg(busOn(state_) ? QStringLiteral("on") : QStringLiteral("off"));
    }

    void keepLog(const std::unique_ptr<RunningApp>& app)
    {
        const QString folder = qEnvironmentVariable("TOVAN_BENCH_LOGS");
        if (!app || folder.isEmpty())
            return;
        app->quit();
        QDir().mkpath(folder);
        QFile file(QDir(folder).filePath(QStringLiteral("launch-%1-%2.log").arg(runName()).arg(++launches_)));
        if (file.open(QIODevice::WriteOnly))
            file.write(app->log());
    }

    bool settle(RunningApp& app, int timeoutMs = 300'000)
    {
        return app.waitUntilQuiet(kQuietWindowMs * 0.01, kQuietWindowMs, timeoutMs);
    }

    // CPU per copy of `copies` copies `intervalMs` apart, until the process is as quiet as before.
    double copies(RunningApp& app, int copies, int intervalMs, double idleCpuPerMs)
    {
        const double start = monotonicMs();
        const double cpuStart = processCpuMs(app.pid());
        for (int copy = 0; copy < copies; ++copy) {
            pump(int(std::max(0.0, start + copy * intervalMs - monotonicMs())));
            if (!copyWithXclip(copyText(copyNumber_++, random_)))
                return -1;
        }
        pump(int(std::max(0.0, start + copies * intervalMs - monotonicMs())));
        if (!app.waitUntilQuiet(kQuietWindowMs * idleCpuPerMs + 4, kQuietWindowMs, 300'000))
            return -1;
        const double window = monotonicMs() - start;
        return (processCpuMs(app.pid()) - cpuStart - idleCpuPerMs * window) / copies;
    }

    // Counters of the store once the app that made it quit: its log and its size on disk.
    void storeFigures(const UserHistory::Facts& facts)
    {
        state_.counters["log_after_quit_mb"] = megabytes(home_.logBytes());
        const qint64 stored = home_.storeBytes();
        state_.counters["store_mb"] = megabytes(stored);
        state_.counters["text_mb"] = megabytes(facts.textBytes);
        state_.counters["store_over_text"] = double(stored - facts.imageBytes) / double(facts.textBytes);
    }

    // The first run after the history arrived: start to ready, resident memory, idle CPU and
    // wake-ups, then the copies' CPU; the app has quit when it returns true.
    bool firstRun(std::unique_ptr<RunningApp>& app, std::vector<double>& ready)
    {
        ready.push_back(launch(app));
        if (ready.back() < 0)
            return fail("the first run did not start", &app);
        pump(int(std::max(0.0, app->loggedAtMs("Launch finished: ready") + kLaunchUpkeepMs - monotonicMs())));
        if (!settle(*app))
            return fail("the first run did not settle", &app);
        state_.counters["rss_ready_mb"] = megabytes(ProcessMemory::residentBytes(app->pid(), "VmRSS"));
        const qint64 switches = processSwitches(app->pid());
        const qint64 mainSwitches = mainThreadSwitches(app->pid());
        const auto threadsBefore = threadSwitches(app->pid());
        const double idleCpu = app->cpuOver(kIdleWindowMs);
        // Which threads woke, for the record.
        for (const auto& [thread, after] : threadSwitches(app->pid()))
            if (const qint64 woke = after - (threadsBefore.contains(thread) ? threadsBefore.at(thread) : 0); woke > 0)
                std::fprintf(stderr, "idle wake-ups of thread %s: %lld in %d s\n", qUtf8Printable(thread),
                             static_cast<long long>(woke), kIdleWindowMs / 1000);
        state_.counters["idle_wakeups_per_s"] = double(processSwitches(app->pid()) - switches) * 1000.0 / kIdleWindowMs;
        state_.counters["idle_main_wakeups_per_s"] =
            double(mainThreadSwitches(app->pid()) - mainSwitches) * 1000.0 / kIdleWindowMs;
        state_.counters["idle_cpu_ms_per_s"] = idleCpu * 1000.0 / kIdleWindowMs;
        state_.counters["copy_cpu_first_run_ms"] = copies(*app, kCopies, 1000, idleCpu / kIdleWindowMs);
        state_.counters["load_copies_first_run"] = loadAverage();
        return app->quit() || fail("the app did not quit");
    }

    // `count` launches up to ready, each quit again.
    bool starts(std::unique_ptr<RunningApp>& app, int count, std::vector<double>& ready)
    {
        for (int launched = 0; launched < count; ++launched) {
            ready.push_back(launch(app));
            if (ready.back() < 0 || !app->quit())
                return fail("a launch did not finish");
        }
        return true;
    }

    // Says which step of a story did not come; −1.
    static double stepFailed(const char* why)
    {
        std::fprintf(stderr, "%s\n", why);
        return -1;
    }

    // Imports `file` of `items` items as a user does: Ctrl+, in the overlay opens the settings
    // window, whose search finds "Import History…" and gives its button the keyboard; Space opens
    // the file chooser, which takes the file's path and Return. The import's time from its start
    // to its end, as the app logs them, or −1.
    double importThroughSettings(RunningApp& app, ScreenWatch& screen, const QString& file, int items)
    {
        // A key's repaints over once none came for `quietMs`: a window that opens (the settings
        // window, the file chooser) takes longer on a loaded machine.
        const auto press = [&](unsigned long keysym, const std::vector<unsigned long>& modifiers = {}, int quietMs = 300) {
            screen.tap(keysym, modifiers);
            screen.collect(kRepaintArea, quietMs, 15'000);
        };
        // The settings window paints a larger area than the overlay; on a loaded machine the
        // overlay may not have the keyboard yet when Ctrl+, comes: then it is tried again.
        bool settingsShown = false;
        for (int attempt = 0; attempt < 3 && !settingsShown; ++attempt) {
            // The overlay's first paint is at times missed from outside: Ctrl+, is what counts.
            showOverlay(screen, 10'000);
            screen.tap(XK_comma, {XK_Control_L});
            settingsShown = screen.first(kSettingsSize, 10'000).has_value();
            screen.collect(kRepaintArea, 1500, 15'000);
            if (!settingsShown)
                closeOverlay(screen);
        }
        if (!settingsShown)
            return stepFailed("the settings window did not show");
        press(XK_f, {XK_Control_L});
        if (!screen.type(QStringLiteral("import history")))
            return stepFailed("could not type the search");
        press(XK_Return);
        // The file chooser: typed into once it painted.
        screen.tap(XK_space);
        if (!screen.first(kPanelSize, 15'000))
            return stepFailed("the file chooser did not show");
        screen.collect(kRepaintArea, 1500, 15'000);
        if (!screen.type(file))
            return stepFailed("could not type the file's path");
        screen.tap(XK_Return);
        const QByteArray ended = QByteArrayLiteral("Import ended (finished): ") + QByteArray::number(items) +
                                 QByteArrayLiteral(" imported, 0 skipped, saved");
        if (!app.waitForLog("Import started", 10'000))
            return stepFailed("the import did not start");
        // The hot key, pressed now and then while the import runs, as a user waiting for it does.
        importPresses_.clear();
        // With TOVAN_BENCH_HOLD_OVERLAY=<ms> the overlay is shown that long after the start and
        // stays open until a while after the import ended, so that the end always finds it open
        // (the hot key's presses are then not measured).
        if (const int holdAfterMs = qEnvironmentVariableIntValue("TOVAN_BENCH_HOLD_OVERLAY"); holdAfterMs > 0) {
            pump(holdAfterMs);
            showOverlay(screen, 30'000);
            while (!app.log().contains(ended))
                pump(200);
            pump(3000);
            closeOverlay(screen);
        }
        while (!app.log().contains(ended)) {
            pump(1000);
            if (app.log().contains(ended))
                break;
            const auto shown = showOverlay(screen, 30'000);
            if (!shown)
                return -1;
            importPresses_.push_back(*shown);
            closeOverlay(screen);
        }
        return app.loggedAtMs(ended) - app.loggedAtMs("Import started");
    }

    // Hot key to the first damage of the overlay's size; the overlay stays up.
    std::optional<double> showOverlay(ScreenWatch& screen, int timeoutMs = 5000)
    {
        const double pressed = screen.tap(XK_v, {XK_Super_L, XK_Shift_L});
        const auto painted = screen.first(kPanelSize, timeoutMs);
        if (!painted)
            return std::nullopt;
        panel_ = painted->rect;
        screen.collect(kRepaintArea, 150, 2000);
        return painted->atMs - pressed;
    }

    // Shows the overlay and waits for the repaints of the sheet it offers; Escape closes the sheet,
    // a second Escape the overlay.
    bool answerCleanupOffer(ScreenWatch& screen)
    {
        if (!showOverlay(screen))
            return false;
        screen.collect(kRepaintArea, 1000, 10'000);
        closeOverlay(screen);
        closeOverlay(screen);
        return true;
    }

    void closeOverlay(ScreenWatch& screen)
    {
        screen.tap(XK_Escape);
        screen.collect(1, 150, 2000);
    }

    // Key typed into the search field to the last repaint it caused.
    std::optional<double> typeKey(ScreenWatch& screen, QChar character)
    {
        const unsigned long keysym = character == u'\b' ? XK_BackSpace : XK_a + (character.unicode() - u'a');
        const double pressed = screen.tap(keysym);
        const auto damage = screen.collect(kRepaintArea, 80, 2000);
        double last = -1;
        QString line = character == u'\b' ? QStringLiteral("<") : QString(character);
        for (const auto& piece : damage)
            if (piece.rect.width() * piece.rect.height() >= kRepaintArea) {
                last = piece.atMs;
                line += QStringLiteral(" %1").arg(piece.atMs - pressed, 0, 'f', 1);
            }
        keyLines_.append(line);
        if (last < 0)
            return std::nullopt;
        return last - pressed;
    }

    // Each key typed, with the times of the repaints it caused, kept in $TOVAN_BENCH_LOGS, when
    // set, as keys-<items>.txt: what a slow key was.
    void keepKeys() const
    {
        const QString folder = qEnvironmentVariable("TOVAN_BENCH_LOGS");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        QFile file(QDir(folder).filePath(QStringLiteral("keys-%1.txt").arg(runName())));
        if (file.open(QIODevice::WriteOnly))
            file.write((keyLines_.join(u'\n') + u'\n').toUtf8());
    }

    AppHome home_;
    benchmark::State& state_;
    // Hot key to painted overlay, for each press while an import ran.
    std::vector<double> importPresses_;
    std::mt19937 random_{7};
    int copyNumber_ = 0;
    int launches_ = 0;
    QStringList keyLines_;
    QRect panel_;
};

void BM_MigratedHistory(benchmark::State& state)
{
    const int items = int(state.range(0));
    const QString legacy = UserHistory::cached(UserHistory::corpusFolder(), UserHistory::Form::legacyHistory, items);
    const UserHistory::Facts facts = UserHistory::facts(legacy);
    ScreenWatch screen;
    if (!sessionReady(screen, state))
        return;
    for (auto _ : state) {
        Story story(state);
        if (!QFile::copy(legacy, story.home_.dataFolder() + QStringLiteral("/clipboard_items.json"))) {
            story.fail("could not place the legacy history");
            return;
        }
        std::unique_ptr<RunningApp> app;

        // Launch 1: the migration.
        // The index of a migrated history merges in steps after the migration: settled once done.
        const double migrated = story.launch(app, 600'000);
        if (migrated < 0 || !story.settle(*app, 1'800'000)) {
            story.fail("the migrating launch did not finish");
            return;
        }
        state.counters["migration_ready_ms"] = migrated;
        state.counters["log_after_migration_mb"] = megabytes(story.home_.logBytes());
        // After a migration the first showing offers, once, to clear old history: a sheet over the
        // overlay, which the hot key then brings forward instead of closing the overlay. The user
        // answers it here, so launch 3 times a showing as every later launch has it.
        if (!story.answerCleanupOffer(screen))
            return (void)story.fail("the overlay did not show", &app);
        if (!app->quit()) {
            story.fail("the app did not quit");
            return;
        }
        story.storeFigures(facts);

        // Launch 2: the first run after the migration.
        std::vector<double> ready;
        if (!story.firstRun(app, ready))
            return;

        // Launch 3: the overlay, keys, the next run's copies. The user calls the overlay from
        // another program's text field, so the caret is searched as it is for users.
        ready.push_back(story.launch(app));
        if (ready.back() < 0 || !story.settle(*app))
            return (void)story.fail("launch 3 did not settle");
        auto editor = std::make_unique<TextFieldWindow>();
        if (!editor->ready())
            return (void)story.fail("the text field's window did not come up", &app);
        const auto firstShowing = story.showOverlay(screen);
        if (!firstShowing)
            return (void)story.fail("the overlay did not show", &app);
        state.counters["first_show_ms"] = *firstShowing;
        story.closeOverlay(screen);
        std::vector<double> presses;
        for (int press = 0; press < 18; ++press) {
            const auto shown = story.showOverlay(screen);
            if (!shown)
                return (void)story.fail("the overlay did not show", &app);
            presses.push_back(*shown);
            story.closeOverlay(screen);
        }
        state.counters["hotkey_median_ms"] = percentile(presses, 0.5);
        state.counters["hotkey_p95_ms"] = percentile(presses, 0.95);

        std::vector<double> keys;
        if (!story.showOverlay(screen))
            return (void)story.fail("the overlay did not show", &app);
        for (const QString& word : UserHistory::queryWords(8)) {
            for (const QChar character : word) {
                const auto repainted = story.typeKey(screen, character);
                if (!repainted)
                    return (void)story.fail("a key caused no repaint", &app);
                keys.push_back(*repainted);
            }
            for (int i = 0; i < int(word.size()); ++i)
                story.typeKey(screen, u'\b');
        }
        story.closeOverlay(screen);
        story.keepKeys();
        state.counters["key_median_ms"] = percentile(keys, 0.5);
        state.counters["key_p95_ms"] = percentile(keys, 0.95);
        state.counters["key_max_ms"] = percentile(keys, 1.0);
        state.counters["rss_used_mb"] = megabytes(ProcessMemory::residentBytes(app->pid(), "VmRSS"));

        std::vector<double> afterCopy;
        for (int press = 0; press < 10; ++press) {
            if (!copyWithXclip(copyText(story.copyNumber_++, story.random_)))
                return (void)story.fail("xclip could not copy");
            pump(300);
            const auto shown = story.showOverlay(screen);
            if (!shown)
                return (void)story.fail("the overlay did not show", &app);
            afterCopy.push_back(*shown);
            story.closeOverlay(screen);
        }
        state.counters["hotkey_after_copy_median_ms"] = percentile(afterCopy, 0.5);
        state.counters["hotkey_after_copy_p95_ms"] = percentile(afterCopy, 0.95);
        editor.reset();
        if (!story.settle(*app))
            return (void)story.fail("launch 3 did not settle after the presses");
        const double idleCpuPerMs = app->cpuOver(5000) / 5000.0;
        state.counters["copy_cpu_next_run_ms"] = story.copies(*app, kCopies, 1000, idleCpuPerMs);
        if (!app->quit())
            return (void)story.fail("the app did not quit");
        state.counters["log_after_use_mb"] = megabytes(story.home_.logBytes());

        // Launches 4–8.
        if (!story.starts(app, 5, ready))
            return;
        state.counters["ready_median_ms"] = percentile(ready, 0.5);
        state.counters["ready_min_ms"] = percentile(ready, 0);
        state.counters["ready_max_ms"] = percentile(ready, 1.0);

        // A week of use, then five launches again.
        for (int day = 0; day < 7; ++day) {
            if (story.launch(app) < 0 || !story.settle(*app))
                return (void)story.fail("a day's launch did not settle");
            if (story.copies(*app, 40, 200, 0) < 0 || !app->quit())
                return (void)story.fail("a day's copies did not finish");
        }
        std::vector<double> weekReady;
        if (!story.starts(app, 5, weekReady))
            return;
        state.counters["week_ready_median_ms"] = percentile(weekReady, 0.5);
        state.counters["week_ready_max_ms"] = percentile(weekReady, 1.0);
        state.counters["week_log_mb"] = megabytes(story.home_.logBytes());
        state.counters["week_store_over_text"] = double(story.home_.storeBytes() - facts.imageBytes) / double(facts.textBytes);
        state.counters["load_end"] = loadAverage();
        story.keepLog(app);
        // The store itself, for a look at what it is made of (sqlite3's dbstat).
        if (const QString logs = qEnvironmentVariable("TOVAN_BENCH_LOGS"); !logs.isEmpty())
            QFile::copy(story.home_.storePath(), QDir(logs).filePath(QStringLiteral("store-%1.store").arg(story.runName())));
    }
}
BENCHMARK(BM_MigratedHistory)
    ->ArgNames({"items", "bus"})
    ->ArgsProduct({{1'000, 100'000}, {1, 0}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

void BM_ImportedHistory(benchmark::State& state)
{
    const int items = int(state.range(0));
    const QString exported = UserHistory::cached(UserHistory::corpusFolder(), UserHistory::Form::exportFile, items);
    const UserHistory::Facts facts = UserHistory::facts(exported);
    ScreenWatch screen;
    if (!sessionReady(screen, state))
        return;
    for (auto _ : state) {
        Story story(state);
        // Launch 1, of someone who has used the app before, restoring a backup: an empty store,
        // the import, its index merged in the steps after it. The main thread's longest stretch
        // while the import runs and until the app is quiet again, and the hot key pressed now and
        // then meanwhile.
        std::unique_ptr<RunningApp> app;
        if (!story.launchReturningUser(app))
            return;
        const double importFrom = monotonicMs();
        const double imported = story.importThroughSettings(*app, screen, exported, items);
        if (imported < 0)
            return (void)story.fail("the import did not finish", &app);
        state.counters["import_s"] = imported / 1000.0;
        state.counters["import_hotkey_max_ms"] = percentile(story.importPresses_, 1.0);
        state.counters["import_hotkey_presses"] = double(story.importPresses_.size());
        state.counters["import_longest_slice_ms"] = app->longestSliceMs(importFrom, monotonicMs());
        // The first showing once the import ended, then the rest of the launch (the index's
        // levels merged in steps) until it is quiet.
        const double endedAt = monotonicMs();
        const auto firstShowing = story.showOverlay(screen, 30'000);
        if (!firstShowing)
            return (void)story.fail("the overlay did not show", &app);
        state.counters["after_import_first_show_ms"] = *firstShowing;
        story.closeOverlay(screen);
        if (!story.settle(*app, 1'800'000))
            return (void)story.fail("the importing launch did not settle", &app);
        state.counters["after_import_longest_slice_ms"] = app->longestSliceMs(endedAt, monotonicMs());
        state.counters["log_after_import_mb"] = megabytes(story.home_.logBytes());
        if (!app->quit())
            return (void)story.fail("the app did not quit");
        story.storeFigures(facts);

        // Launch 2: the first run after the import; launches 3–7.
        std::vector<double> ready;
        if (!story.firstRun(app, ready) || !story.starts(app, 5, ready))
            return;
        state.counters["ready_median_ms"] = percentile(ready, 0.5);
        state.counters["ready_min_ms"] = percentile(ready, 0);
        state.counters["ready_max_ms"] = percentile(ready, 1.0);
        state.counters["load_end"] = loadAverage();
        story.keepLog(app);
    }
}
BENCHMARK(BM_ImportedHistory)
    ->ArgNames({"items", "bus"})
    ->ArgsProduct({{1'000, 100'000}, {1, 0}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// Long texts pasted into the search field, as users paste them, over a history of 10 000 items
// migrated from the legacy file: "the " 2 500 times, a paragraph of 3 000 characters and 1 500
// distinct words. The app runs with its slice log. For each text: copied by xclip,
// the overlay shown, Ctrl+V, then Escape twice once its repaints ended: the paste to its last
// repaint, the second Escape to the overlay gone (the screen under it painted), and the main
// thread's longest stretch from the paste until the app is quiet again.
void BM_PastedQuery(benchmark::State& state)
{
    const int items = int(state.range(0));
    const QString legacy = UserHistory::cached(UserHistory::corpusFolder(), UserHistory::Form::legacyHistory, items);
    ScreenWatch screen;
    if (!sessionReady(screen, state))
        return;
    QString repeated;
    for (int i = 0; i < 2500; ++i)
        repeated += QStringLiteral("the ");
    std::mt19937 random{3};
    QString paragraph;
    for (int copy = 0; paragraph.size() < 3000; ++copy)
        paragraph += copyText(copy, random);
    paragraph.truncate(3000);
    QStringList distinct;
    for (int i = 0; i < 1500; ++i)
        distinct.append(QStringLiteral("w") + QString::number(46'656 + i * 7, 36));
    const std::pair<const char*, QString> queries[] = {
        {"repeated", repeated}, {"paragraph", paragraph}, {"distinct", distinct.join(u' ')}};
    for (auto _ : state) {
        Story story(state);
        if (!QFile::copy(legacy, story.home_.dataFolder() + QStringLiteral("/clipboard_items.json")))
            return (void)story.fail("could not place the legacy history");
        std::unique_ptr<RunningApp> app;
        if (story.launch(app, 600'000) < 0 || !story.settle(*app, 1'800'000) || !story.answerCleanupOffer(screen))
            return (void)story.fail("the migrating launch did not finish", &app);
        if (story.launch(app, 120'000, true) < 0 || !story.settle(*app))
            return (void)story.fail("the measured launch did not settle", &app);
        double longest = 0;
        for (const auto& [name, query] : queries) {
            if (!copyWithXclip(query) || !app->waitUntilQuiet(kQuietWindowMs * 0.01, kQuietWindowMs, 300'000))
                return (void)story.fail("the copy was not taken in", &app);
            if (!story.showOverlay(screen))
                return (void)story.fail("the overlay did not show", &app);
            const double pasted = screen.tap(XK_v, {XK_Control_L});
            const auto repaints = screen.collect(kRepaintArea, 300, 60'000);
            // The first Escape leaves the field, the second closes the overlay.
            screen.tap(XK_Escape);
            const double escaped = screen.tap(XK_Escape);
            const auto gone = screen.first(kPanelSize, 60'000);
            if (repaints.empty() || !gone)
                return (void)story.fail("the paste or Escape was not answered", &app);
            if (!story.settle(*app))
                return (void)story.fail("the app did not settle after the paste", &app);
            const double slice = app->longestSliceMs(pasted, monotonicMs());
            longest = std::max(longest, slice);
            state.counters[std::string(name) + "_paste_ms"] = repaints.back().atMs - pasted;
            state.counters[std::string(name) + "_escape_ms"] = gone->atMs - escaped;
            state.counters[std::string(name) + "_longest_slice_ms"] = slice;
        }
        state.counters["longest_slice_ms"] = longest;
        state.counters["load_end"] = loadAverage();
        story.keepLog(app);
    }
}
BENCHMARK(BM_PastedQuery)->ArgNames({"items", "bus"})->Args({10'000, 1})->Iterations(1)->Unit(benchmark::kSecond);

// A text of 100 MB copied by another program (xclip), then previewed from the overlay as a user
// does: Space on its row. Space to the preview's first paint, its repaints until quiet, Escape to
// the screen under it repainted, the main thread's longest stretch from Space until the app is
// quiet again, and the memory the preview held beyond what the app held before it.
void BM_LongTextPreview(benchmark::State& state)
{
    const qint64 size = state.range(0) * 1'000'000;
    ScreenWatch screen;
    if (!sessionReady(screen, state))
        return;
    QTemporaryFile text;
    if (!text.open())
        return state.SkipWithError("could not write the text");
    const QByteArray row = QByteArrayLiteral("row of a long ledger: carried forward, balance checked and signed\n");
    text.write("Quarterly ledger, first line\n");
    while (text.size() < size)
        text.write(row);
    text.close();
    for (auto _ : state) {
        Story story(state);
        std::unique_ptr<RunningApp> app;
        if (!story.launchReturningUser(app))
            return;
        if (!copyFileWithXclip(text.fileName(), QStringLiteral("UTF8_STRING")) || !story.settle(*app))
            return (void)story.fail("the copy was not taken in", &app);
        std::vector<double> opened, escaped, slices, held;
        for (int round = 0; round < 3; ++round) {
            if (!story.showOverlay(screen))
                return (void)story.fail("the overlay did not show", &app);
            const qint64 before = ProcessMemory::residentBytes(app->pid(), "VmRSS");
            ProcessMemory::resetPeak(app->pid());
            const double pressed = screen.tap(XK_space);
            const auto shown = screen.first(kPanelSize, 60'000);
            screen.collect(kRepaintArea, 500, 60'000);
            const double pressedEscape = screen.tap(XK_Escape);
            const auto gone = screen.first(kPanelSize, 60'000);
            if (!shown || !gone)
                return (void)story.fail("the preview did not show or did not close", &app);
            // The overlay comes back under the closed preview; it closes once it has the keyboard.
            screen.collect(kRepaintArea, 300, 5000);
            if (!app->waitForLog("preview window closed: overlay back", 5000))
                return (void)story.fail("the overlay did not come back", &app);
            pump(200);
            story.closeOverlay(screen);
            if (!story.settle(*app))
                return (void)story.fail("the app did not settle after the preview", &app);
            opened.push_back(shown->atMs - pressed);
            escaped.push_back(gone->atMs - pressedEscape);
            slices.push_back(app->longestSliceMs(pressed, monotonicMs()));
            held.push_back(megabytes(ProcessMemory::residentBytes(app->pid(), "VmHWM") - before));
        }
        state.counters["preview_shown_max_ms"] = percentile(opened, 1.0);
        state.counters["escape_max_ms"] = percentile(escaped, 1.0);
        state.counters["longest_slice_ms"] = percentile(slices, 1.0);
        state.counters["held_max_mb"] = percentile(held, 1.0);
        state.counters["load_end"] = loadAverage();
        story.keepLog(app);
    }
}
BENCHMARK(BM_LongTextPreview)->ArgNames({"mb", "bus"})->Args({100, 1})->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
